/*
 * Builds the fixed test page: a framed title, Thai and English sample lines, and the same amount
 * beside a Thai name and an English name. Below these come the printer's setup as label and value
 * pairs and a centred time stamp. Only the setup lines and the time depend on the arguments.
 */
#include "core/printing/test_page.h"

namespace kestrova {

std::vector<ReceiptLine> test_page_lines(const PrinterSettings& settings, const QDateTime& when)
{
    // The mode line reads "image" in image mode. Otherwise it names the code page from the
    // settings, as in "text, code page 26".
    const QString mode = settings.mode == PrintMode::Image
        ? QStringLiteral("image")
        : QStringLiteral("text, code page %1").arg(settings.code_page);
    // Both left_right sample rows carry the same amount, so a printout shows whether the Thai name
    // moves it away from the right edge.
    return {
        ReceiptLine::rule(QLatin1Char('=')),
        ReceiptLine::centred(QStringLiteral("ทดสอบเครื่องพิมพ์"), true),
        ReceiptLine::centred(QStringLiteral("Printer test")),
        ReceiptLine::rule(QLatin1Char('=')),
        ReceiptLine::name(QStringLiteral("ภาษาไทย: น้ำดื่ม ปั้นขี้ ญี่ปุ่น ฤๅษี")),
        ReceiptLine::name(QStringLiteral("English: The quick brown fox 0123456789")),
        ReceiptLine::left_right(QStringLiteral("ข้าวเหนียวมะม่วง"), QStringLiteral("1,234.50")),
        ReceiptLine::left_right(QStringLiteral("Mango sticky rice"), QStringLiteral("1,234.50")),
        ReceiptLine::rule(QLatin1Char('-')),
        ReceiptLine::left_right(QStringLiteral("Printer:"), settings.where()),
        ReceiptLine::left_right(QStringLiteral("Paper:"), QStringLiteral("%1 dots").arg(settings.paper_dots)),
        ReceiptLine::left_right(QStringLiteral("Mode:"), mode),
        ReceiptLine::left_right(QStringLiteral("Drawer pin:"), QString::number(settings.drawer_pin)),
        ReceiptLine::rule(QLatin1Char('-')),
        ReceiptLine::centred(when.toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
        ReceiptLine::rule(QLatin1Char('=')),
    };
}

} // namespace kestrova
