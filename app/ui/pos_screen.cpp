#include "ui/pos_screen.h"

namespace kestrova {

POSScreen::POSScreen(QWidget* parent)
    : QWidget(parent)
{
}

} // namespace kestrova
