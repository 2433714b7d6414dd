// The receipt printer: drawing a 20-line Thai receipt at 576 dots, making its ESC/POS bytes,
// and printing it whole to a printer on 127.0.0.1 (the tests' fake printer), from the job
// given to the printer's status answered. Target: 30 ms median for the whole print.

#include "bench.h"

#include "core/printing/escpos_output.h"
#include "core/printing/receipt_image.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "support/fake_printer.h"

#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

namespace kestrova::bench {

namespace {

// A cash sale of two items at a shop with an address: twenty lines.
std::vector<ReceiptLine> twenty_lines()
{
    ShopSettings shop = ShopSettings::defaults();
    shop.store_name = QStringLiteral("ร้านป้าแดง มินิมาร์ท");
    shop.store_address = QStringLiteral("99/9 หมู่ 4 ถนนสุขุมวิท ตำบลบางปูใหม่");
    shop.receipt_footer = QStringLiteral("ขอบคุณที่อุดหนุนค่ะ Thank you!");
    ReceiptSale sale;
    sale.id = 1042;
    sale.subtotal = 262.0;
    sale.total = 262.0;
    sale.received = 500.0;
    sale.change_given = 238.0;
    const std::vector<ReceiptItem> items = {
        {QStringLiteral("น้ำดื่มสิงห์ 600 มล."), 12, 7.00, 84.00},
        {QStringLiteral("ข้าวเหนียวมะม่วงน้ำกะทิ ห่อใหญ่"), 2, 89.00, 178.00},
    };
    return receipt_lines(shop, sale, items, QDateTime(QDate(2025, 3, 5), QTime(14, 7)));
}

void run_printer(const Context& c)
{
    const std::vector<ReceiptLine> lines = twenty_lines();
    print_figure(QStringLiteral("receipt lines"), QString::number(lines.size()));

    QImage image;
    measure(QStringLiteral("draw the receipt, 576 dots, 1 bit"), c.size.repeats,
            [&] { image = ReceiptImage::render(lines, 576); });
    print_figure(QStringLiteral("image"), QStringLiteral("%1 x %2 dots").arg(image.width()).arg(image.height()));

    testing::FakePrinter fake;
    PrinterSettings settings;
    settings.kind = PrinterKind::Network;
    settings.address = fake.address();
    QByteArray bytes;
    measure(QStringLiteral("ESC/POS bytes of it (drawing included)"), c.size.repeats, [&] {
        bytes = EscPosOutput::bytes(PrintJob{settings, PrintTask::Receipt, lines, true}, settings);
    });
    print_figure(QStringLiteral("bytes a receipt"), QString::number(bytes.size()));

    ReceiptPrinter printer;
    QEventLoop loop;
    bool ok = false;
    QString failure;
    QObject::connect(&printer, &ReceiptPrinter::finished, &loop, [&](const PrintResult& result) {
        ok = result.ok;
        failure = result.message;
        loop.quit();
    });
    fake.clear();
    measure(QStringLiteral("print it to a network printer, status answered"), c.size.repeats, [&] {
        printer.print_receipt(settings, lines, true);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        if (!ok)
            throw std::runtime_error(failure.toStdString());
    });
    print_figure(QStringLiteral("bytes the printer read"), QString::number(fake.received().size()));
}

} // namespace

static Register reg(QStringLiteral("printer"), run_printer);

} // namespace kestrova::bench
