#pragma once

#include <QImage>
#include <QString>

namespace kestrova::testing {

// Reads the QR code in an image with a real decoder; empty when none is found.
QString decode_qr(const QImage& image);

} // namespace kestrova::testing
