#include "ui/reports.h"

namespace kestrova {

ReportsScreen::ReportsScreen(QWidget* parent)
    : QWidget(parent)
{
}

} // namespace kestrova
