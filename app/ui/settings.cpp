#include "ui/settings.h"

namespace kestrova {

SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent)
{
}

} // namespace kestrova
