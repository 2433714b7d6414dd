#include "core/sale/promptpay.h"

#include "core/money.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>

#include <qrencode.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace kestrova {

namespace {

const QString kApplicationId = QStringLiteral("A000000677010111");
// The template "29" holds the identifier object (20) and the ID's own tag and length (4)
// within a value of at most 99 characters.
constexpr int kMaxIdLength = 75;
constexpr int kCellPixels = 10;

bool all_ascii_digits(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString blanks_and_dashes_removed(const QString& promptpay_id)
{
    QString id = promptpay_id.trimmed();
    id.remove(QLatin1Char('-'));
    id.remove(QLatin1Char(' '));
    return id;
}

void check_carriable(const QString& id)
{
    // "---" or blanks alone would make a code that pays nobody.
    if (id.isEmpty())
        throw std::invalid_argument("The PromptPay ID is empty once blanks and dashes are removed");
    for (char32_t c : id.toStdU32String()) {
        if (c > 127) {
            throw std::invalid_argument(QStringLiteral("The PromptPay ID holds a character that is not ASCII: %1")
                                            .arg(QString::fromStdU32String(std::u32string(1, c)))
                                            .toStdString());
        }
    }
    if (id.size() > kMaxIdLength)
        throw std::invalid_argument("The PromptPay ID is too long: at most 75 characters");
}

struct QrCodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

PromptPayTarget _promptpay_target(const QString& promptpay_id)
{
    const QString id = blanks_and_dashes_removed(promptpay_id);
    // The kind is judged before the mobile rewrite: "0066" and nine digits is 13 digits
    // too, and must stay a mobile number.
    if (id.size() == 13 && all_ascii_digits(id))
        return {QStringLiteral("02"), id};
    if (id.size() == 15 && all_ascii_digits(id))
        return {QStringLiteral("03"), id};
    // Banking apps read the international form only as "0066"; a plus sign is never paid.
    if (id.size() == 12 && id.startsWith(QLatin1String("+66")) && all_ascii_digits(id.mid(3)))
        return {QStringLiteral("01"), QStringLiteral("0066") + id.mid(3)};
    // People write the country code and keep the trunk 0 as well ("+66 081 234 5678"):
    // that is the 10-digit number, and "+660..." is paid by no bank app.
    if (id.size() == 13 && id.startsWith(QLatin1String("+660")) && all_ascii_digits(id.mid(3)))
        return {QStringLiteral("01"), QStringLiteral("0066") + id.right(9)};
    if (id.size() == 10 && id.startsWith(QLatin1Char('0')))
        return {QStringLiteral("01"), QStringLiteral("0066") + id.right(9)};
    return {QStringLiteral("01"), id};
}

QString _normalize_promptpay_id(const QString& promptpay_id)
{
    return _promptpay_target(promptpay_id).id;
}

QString _tlv(const QString& tag, const QString& value)
{
    if (value.size() > 99) {
        throw std::invalid_argument(QStringLiteral("The value of data object %1 is %2 characters long: at most 99 fit")
                                        .arg(tag)
                                        .arg(value.size())
                                        .toStdString());
    }
    return tag + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

QString _crc16_ccitt(const QString& data)
{
    quint16 crc = 0xFFFF;
    for (QChar c : data) {
        if (c.unicode() > 127)
            throw std::invalid_argument("The checksum covers ASCII text only");
        crc ^= quint16(c.unicode() << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

QString build_payload(const QString& promptpay_id, double amount)
{
    // Not-a-number would pass for "no amount" and make a code the customer could pay any
    // sum with; an infinity would be written as "inf".
    if (!std::isfinite(amount))
        throw std::invalid_argument("The amount to pay is not a finite number");
    const PromptPayTarget target = _promptpay_target(promptpay_id);
    check_carriable(target.id);
    const bool has_amount = amount > 0;

    QString payload;
    payload += _tlv(QStringLiteral("00"), QStringLiteral("01"));
    payload += _tlv(QStringLiteral("01"), has_amount ? QStringLiteral("12") : QStringLiteral("11"));
    payload += _tlv(QStringLiteral("29"), _tlv(QStringLiteral("00"), kApplicationId) + _tlv(target.sub_tag, target.id));
    payload += _tlv(QStringLiteral("53"), QStringLiteral("764"));
    if (has_amount)
        payload += _tlv(QStringLiteral("54"), format_fixed(amount, 2));
    payload += _tlv(QStringLiteral("58"), QStringLiteral("TH"));
    payload += _tlv(QStringLiteral("59"), QStringLiteral("PromptPay"));
    payload += _tlv(QStringLiteral("60"), QStringLiteral("Bangkok"));
    payload += QStringLiteral("6304");
    payload += _crc16_ccitt(payload);
    return payload;
}

QImage generate_promptpay_qr(const QString& promptpay_id, double amount, int size, int border)
{
    return qr_code_image(build_payload(promptpay_id, amount), size, border);
}

QImage qr_code_image(const QString& text, int size, int border)
{
    if (size <= 0)
        throw std::invalid_argument(QStringLiteral("A QR image of %1 pixels cannot be made").arg(size).toStdString());
    if (border < 0)
        throw std::invalid_argument(
            QStringLiteral("A quiet zone of %1 cells cannot be made").arg(border).toStdString());

    const QByteArray payload = text.toLatin1();
    // Version 0 lets the encoder take the smallest version that holds the payload at level M.
    std::unique_ptr<QRcode, QrCodeDeleter> code(
        QRcode_encodeString(payload.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!code)
        throw std::runtime_error("The QR code could not be encoded: the payload does not fit");

    const int cells = code->width + 2 * border;
    QImage image(cells * kCellPixels, cells * kCellPixels, QImage::Format_Grayscale8);
    if (image.isNull())
        throw std::runtime_error("The QR image could not be allocated");
    image.fill(255);
    for (int row = 0; row < code->width; ++row) {
        for (int col = 0; col < code->width; ++col) {
            // Bit 0 of each module byte is its colour: 1 is dark.
            if (!(code->data[row * code->width + col] & 1))
                continue;
            const int x0 = (col + border) * kCellPixels;
            const int y0 = (row + border) * kCellPixels;
            for (int y = y0; y < y0 + kCellPixels; ++y)
                std::fill_n(image.scanLine(y) + x0, kCellPixels, uchar(0));
        }
    }
    QImage scaled = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.isNull())
        throw std::runtime_error(
            QStringLiteral("The QR image could not be scaled to %1 pixels").arg(size).toStdString());
    return scaled;
}

QByteArray qr_to_bytes(const QString& promptpay_id, double amount, int size)
{
    const QImage image = generate_promptpay_qr(promptpay_id, amount, size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("The QR image could not be encoded as PNG");
    return bytes;
}

QPixmap qr_to_pixmap(const QString& promptpay_id, double amount, int size)
{
    // A pixmap needs a GUI application; without one the caller gets the null pixmap it treats as failure.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QPixmap();
    QPixmap pixmap;
    pixmap.loadFromData(qr_to_bytes(promptpay_id, amount, size), "PNG");
    return pixmap;
}

} // namespace kestrova
