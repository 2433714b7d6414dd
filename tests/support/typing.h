#pragma once
// Typing into fields the way a person does.

#include <QString>

class QWidget;

namespace kestrova::testing {

// Replaces a field's text: select all, then type (or delete when the text is empty).
void retype(QWidget* field, const QString& text);

} // namespace kestrova::testing
