#pragma once
// The ESC/POS commands the shop's printers are sent, as bytes.

#include <QByteArray>
#include <QImage>

namespace kestrova::escpos {

// Raster images go in bands of at most this many bytes: small printers buffer about 4 KB.
constexpr int BAND_BYTES = 4096;

QByteArray initialize(); // ESC @: back to the power-on state
// GS v 0 in bands: `dots` is a 1-bit image whose set bits are ink (ReceiptImage), its
// width a multiple of 8.
QByteArray raster(const QImage& dots);
QByteArray feed_lines(int lines); // ESC d n
QByteArray cut(); // GS V 1: a partial cut, the receipt hangs by a tab
QByteArray code_page(int table); // ESC t n: the character table text bytes are read in
// ESC p m t1 t2: a 50 ms pulse on the drawer connector's pin 2 (m = 0) or pin 5 (m = 1).
QByteArray drawer_pulse(int pin);
QByteArray status_request(); // DLE EOT 1: the printer answers one status byte

// Whether `byte` is an answer to DLE EOT 1 (bits 1 and 4 set, 0 and 7 clear).
bool is_status_reply(char byte);
// Whether that answer says the printer is offline (cover open, out of paper, an error).
bool status_offline(char byte);

} // namespace kestrova::escpos
