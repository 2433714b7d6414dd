#pragma once
// PromptPay merchant-presented QR codes: the payload text and its image.

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace kestrova {

// The payload for an ID as typed and an amount in baht (0 or less: a static code).
// Throws std::invalid_argument when the ID cannot be carried (over 75 characters, or
// a character outside ASCII).
QString build_payload(const QString& promptpay_id, double amount = 0.0);

QImage generate_promptpay_qr(const QString& promptpay_id, double amount = 0.0, int size = 300, int border = 2);
// The QR code of a payload already built, `size` pixels square with a quiet zone of `border` cells.
QImage qr_code_image(const QString& payload, int size = 300, int border = 2);
QByteArray qr_to_bytes(const QString& promptpay_id, double amount = 0.0, int size = 300);
// Null when no GUI application runs or the bytes cannot be loaded.
QPixmap qr_to_pixmap(const QString& promptpay_id, double amount = 0.0, int size = 300);

// Which sub-field of the merchant account template carries the ID, and the ID as carried.
struct PromptPayTarget {
    QString sub_tag; // "01" mobile number (and anything else), "02" national or tax ID, "03" e-wallet ID
    QString id;
};
PromptPayTarget _promptpay_target(const QString& promptpay_id);
QString _normalize_promptpay_id(const QString& promptpay_id);
QString _tlv(const QString& tag, const QString& value);
QString _crc16_ccitt(const QString& data);

} // namespace kestrova
