// Saves the printer's images of a Thai sale's receipt as PNG files, to look at as the
// customer would: receipt_58mm.png (384 dots), receipt_80mm.png (576), receipt_80mm_512.png.
//
//   receipt_image [folder]        (the current folder when none is given)

#include "core/printing/receipt_image.h"
#include "core/printing/test_page.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

using namespace kestrova;

namespace {

// Builds a sale with long Thai and mixed Thai and Latin text, so the rendered widths show how
// names and the address wrap.
std::vector<ReceiptLine> thai_sale()
{
    ShopSettings shop = ShopSettings::defaults();
    shop.store_name = QStringLiteral("ร้านป้าแดง มินิมาร์ท");
    shop.store_address = QStringLiteral("99/9 หมู่ 4 ถนนสุขุมวิท ตำบลบางปูใหม่ อำเภอเมือง จังหวัดสมุทรปราการ 10280");
    shop.store_phone = QStringLiteral("081-234-5678");
    shop.receipt_footer = QStringLiteral("ขอบคุณที่อุดหนุนค่ะ Thank you!");
    shop.tax_enabled = true;

    ReceiptSale sale;
    sale.id = 1042;
    sale.subtotal = 1413.00;
    sale.discount = 13.00;
    sale.tax = 91.59;
    sale.total = 1400.00;
    sale.received = 2000.00;
    sale.change_given = 600.00;
    // The items sum to 1413.00. Less the 13.00 discount that gives the 1400.00 total, and 2000.00
    // received leaves 600.00 change. Tax is not added on top: 91.59 is 7/107 of 1400 rounded.
    const std::vector<ReceiptItem> items = {
        // A pack: its name with the pack's words, printed whole.
        {QStringLiteral("น้ำดื่มสิงห์ 600 มล. (แพ็ค 12 ชิ้น)"), 1, 84.00, 84.00, true},
        {QStringLiteral("ข้าวเหนียวมะม่วงน้ำกะทิสดใหม่ทุกวัน ห่อใหญ่พิเศษสำหรับครอบครัว"), 2, 89.00, 178.00},
        {QStringLiteral("ญี่ปุ่น ซอสโชยุ ฉลากทอง"), 1, 159.00, 159.00},
        {QStringLiteral("ปั้นสิบไส้ไก่ ฟักทอง"), 24, 12.50, 300.00},
        {QStringLiteral("Chocolate wafer biscuits family pack"), 3, 12.50, 37.50},
        {QStringLiteral("ฤๅษีดัดตน ฎีกา ฐานะ ฏุ"), 1, 654.50, 654.50},
    };
    // A fixed date and time keep the printed date the same on every run.
    return receipt_lines(shop, sale, items, QDateTime(QDate(2025, 3, 5), QTime(14, 7)));
}

// A sale paid in parts: 500 in cash handed over as 1,000, the rest by PromptPay.
std::vector<ReceiptLine> split_sale()
{
    ShopSettings shop = ShopSettings::defaults();
    shop.store_name = QStringLiteral("ร้านป้าแดง มินิมาร์ท");
    shop.store_phone = QStringLiteral("081-234-5678");
    shop.receipt_footer = QStringLiteral("ขอบคุณที่อุดหนุนค่ะ Thank you!");
    shop.tax_enabled = true;
    ReceiptSale sale;
    sale.id = 1043;
    sale.payment_type = SPLIT_CODE;
    sale.subtotal = 1400.00;
    sale.tax = 91.59;
    sale.total = 1400.00;
    sale.received = 1000.00;
    sale.change_given = 500.00;
    // Cash covers 500 and was handed over as 1000, which gives the 500 change; PromptPay pays the
    // other 900, and 500 plus 900 make the 1400 total.
    sale.tenders = {{PaymentType::Cash, 500.00, 1000.00}, {PaymentType::PromptPay, 900.00, std::nullopt}};
    // One line, 7 at 200.00, makes up the whole 1400.00.
    const std::vector<ReceiptItem> items = {{QStringLiteral("ข้าวหอมมะลิ 5 กก."), 7, 200.00, 1400.00}};
    return receipt_lines(shop, sale, items, QDateTime(QDate(2025, 3, 5), QTime(14, 9)));
}

} // namespace

int main(int argc, char* argv[])
{
    // A QGuiApplication must exist before any image with text is painted.
    QGuiApplication app(argc, argv);
    // The first argument is read in the local 8-bit encoding; without one, files go to the current
    // folder.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const std::vector<ReceiptLine> lines = thai_sale();
    const struct {
        int dots;
        const char* file;
    } papers[] = {{384, "receipt_58mm.png"}, {576, "receipt_80mm.png"}, {512, "receipt_80mm_512.png"}};
    for (const auto& paper : papers) {
        const QString path = folder.filePath(QString::fromLatin1(paper.file));
        // A failed save stops the program with exit code 1, before any later file is written.
        if (!ReceiptImage::render(lines, paper.dots).save(path)) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    }
    const QString split = folder.filePath(QStringLiteral("receipt_split_80mm.png"));
    // The split-payment receipt is rendered at 576 dots only.
    ReceiptImage::render(split_sale(), 576).save(split);
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(split)));
    PrinterSettings printer;
    // The test page is built from network printer settings, so the page shows that kind of printer
    // and its address.
    printer.kind = PrinterKind::Network;
    printer.address = QStringLiteral("192.168.1.50");
    const QString test_page = folder.filePath(QStringLiteral("test_page_80mm.png"));
    ReceiptImage::render(test_page_lines(printer, QDateTime(QDate(2025, 3, 5), QTime(14, 7))), 576).save(test_page);
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(test_page)));
    return 0;
}
