#pragma once
// Transfer-slip mini-QR texts for tests, made with the payment code's own data objects and
// checksum, and taken apart again to be spoiled one field at a time.

#include <QString>

namespace kestrova::testing {

// The slip of `bank` with `reference`, its country `country`, checksum right.
QString slip_code(const QString& bank, const QString& reference, const QString& country = QStringLiteral("TH"));
// `body` (all before tag 91) closed with its right checksum.
QString with_checksum(const QString& body);

} // namespace kestrova::testing
