/*
 * Maps printer kinds and print modes to the stored text codes and back, and names the printer for
 * messages. Reading is forgiving: case and surrounding spaces are ignored, and unknown text falls
 * back to None or Image.
 */
#include "core/printing/printer_settings.h"

#include "core/printing/network_address.h"

namespace kestrova {

namespace {

struct KindCode {
    PrinterKind kind;
    const char* code;
};

constexpr KindCode KIND_CODES[] = {
    {PrinterKind::None, "none"},     {PrinterKind::Network, "network"}, {PrinterKind::Device, "device"},
    {PrinterKind::Serial, "serial"}, {PrinterKind::System, "system"},
};

} // namespace

QString printer_kind_code(PrinterKind kind)
{
    for (const KindCode& known : KIND_CODES) {
        if (known.kind == kind)
            return QString::fromLatin1(known.code);
    }
    // Only an enum value missing from KIND_CODES reaches here.
    return QStringLiteral("none");
}

PrinterKind printer_kind_from_code(const QString& code)
{
    // " Network " reads as PrinterKind::Network, while "usb" or an empty text reads as None.
    const QString wanted = code.trimmed().toLower();
    for (const KindCode& known : KIND_CODES) {
        if (wanted == QLatin1String(known.code))
            return known.kind;
    }
    return PrinterKind::None;
}

QString print_mode_code(PrintMode mode)
{
    return mode == PrintMode::Text ? QStringLiteral("text") : QStringLiteral("image");
}

PrintMode print_mode_from_code(const QString& code)
{
    // Anything but "text", empty included, reads as Image.
    return code.trimmed().toLower() == QLatin1String("text") ? PrintMode::Text : PrintMode::Image;
}

QString PrinterSettings::where() const
{
    switch (kind) {
    case PrinterKind::Network:
        try {
            // A network address that does not parse is shown as typed rather than throwing, so a
            // message can still name it.
            return NetworkAddress::parse(address).text();
        } catch (const std::exception&) {
            return address;
        }
    case PrinterKind::System:
        return address.isEmpty() ? QStringLiteral("the default printer") : address;
    case PrinterKind::None:
    case PrinterKind::Device:
    case PrinterKind::Serial:
        break;
    }
    return address;
}

} // namespace kestrova
