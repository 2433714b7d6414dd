#pragma once
// A button that takes money or confirms a count: pressed on purpose only.

#include <QString>

class QPushButton;
class QWidget;

namespace kestrova {

// It takes no focus and is no default: Enter and Space stay with the fields, so neither a
// bare Enter nor a scanner's closing Enter can press it.
QPushButton* click_only_button(const QString& name, const QString& text, QWidget* parent);

} // namespace kestrova
