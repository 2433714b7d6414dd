#pragma once
// Printing a receipt through the system print dialog. It needs the widgets library,
// which the core must not depend on, so it lives with the screens.

#include <QString>

namespace kestrova {

// Offers the receipt for printing on an 80 x 200 mm page. Never throws: a failure is
// written to the console as "[Receipt] Print error: ...".
void print_receipt_text(const QString& text);

} // namespace kestrova
