#include "ui/inventory.h"

namespace kestrova {

InventoryScreen::InventoryScreen(QWidget* parent)
    : QWidget(parent)
{
}

} // namespace kestrova
