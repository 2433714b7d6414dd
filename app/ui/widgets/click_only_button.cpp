/*
 * Makes a push button that takes no focus, is never a default and stands at least 40 pixels tall.
 */
#include "ui/widgets/click_only_button.h"

#include <QPushButton>

namespace kestrova {

QPushButton* click_only_button(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(40);
    return button;
}

} // namespace kestrova
