// A printer reached through the operating system, printing into a PDF file in its place:
// one page as wide as the roll and as long as the receipt.

#include "core/printing/escpos_output.h"
#include "core/printing/printer_error.h"
#include "core/printing/receipt_layout.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "support/test_main.h"
#include "ui/printing/system_printer_output.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;

namespace {

std::vector<ReceiptLine> thai_sale(int items)
{
    ShopSettings shop = ShopSettings::defaults();
    shop.store_name = QStringLiteral("ร้านป้าแดง มินิมาร์ท");
    ReceiptSale sale;
    sale.id = 7;
    std::vector<ReceiptItem> lines;
    for (int i = 0; i < items; ++i)
        lines.push_back({QStringLiteral("น้ำดื่มสิงห์ 600 มล."), 2, 7.0, 14.0});
    return receipt_lines(shop, sale, lines, QDateTime(QDate(2025, 3, 5), QTime(14, 7)));
}

PrinterSettings system_printer(const QString& name, int dots)
{
    PrinterSettings settings;
    settings.kind = PrinterKind::System;
    settings.address = name;
    settings.paper_dots = dots;
    return settings;
}

// The page boxes of a PDF, in points: {width, height} of each.
QList<QSizeF> page_sizes(const QByteArray& pdf)
{
    QList<QSizeF> sizes;
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    for (auto match = box.globalMatch(QString::fromLatin1(pdf)); match.hasNext();) {
        const auto found = match.next();
        sizes << QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble());
    }
    return sizes;
}

} // namespace

class TestSystemPrinter : public QObject {
    Q_OBJECT
private slots:
    void one_page_as_wide_as_the_roll_data();
    void one_page_as_wide_as_the_roll();
    void the_drawer_is_the_drivers();
    void the_screens_factory_takes_every_kind();
};

void TestSystemPrinter::one_page_as_wide_as_the_roll_data()
{
    QTest::addColumn<int>("dots");
    QTest::addColumn<double>("width_mm");
    QTest::newRow("80 mm roll") << 576 << 72.1;
    QTest::newRow("58 mm roll") << 384 << 48.0;
}

// Each item line makes the page longer by the same length: the page is as long as the
// receipt, never a fixed sheet that cuts a long one off.
void TestSystemPrinter::one_page_as_wide_as_the_roll()
{
    QFETCH(int, dots);
    QFETCH(double, width_mm);
    QTemporaryDir dir;
    std::map<int, QSizeF> page; // by the number of items
    for (const int items : {1, 2, 20}) {
        const QString pdf = dir.filePath(QStringLiteral("receipt_%1.pdf").arg(items));
        SystemPrinterOutput(system_printer(QString(), dots), pdf)
            .print({PrinterSettings{}, PrintTask::Receipt, thai_sale(items), false}, {});
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QSizeF> pages = page_sizes(file.readAll());
        QCOMPARE(pages.size(), 1);
        page[items] = pages[0] / 72.0 * 25.4; // in millimetres
        QVERIFY2(std::abs(page[items].width() - width_mm) < 0.5, qPrintable(QString::number(page[items].width())));
    }
    // The file gives sizes in whole points (a third of a millimetre).
    const double item = (page[20].height() - page[1].height()) / 19;
    QVERIFY2(item > 5 && item < 20, qPrintable(QString::number(item)));
    QVERIFY2(
        std::abs(page[2].height() - page[1].height() - item) < 0.8,
        qPrintable(
            QStringLiteral("%1 mm after one item, %2 after 19").arg(page[2].height() - page[1].height()).arg(item)));
}

void TestSystemPrinter::the_drawer_is_the_drivers()
{
    QTemporaryDir dir;
    SystemPrinterOutput output(system_printer(QStringLiteral("Receipts"), 576), dir.filePath(QStringLiteral("r.pdf")));
    try {
        output.print({PrinterSettings{}, PrintTask::Drawer, {}, true}, {});
        QFAIL("a system printer opened the drawer");
    } catch (const PrinterError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("The cash drawer of Receipts is opened by its driver: "
                                "set it to open in the driver's settings"));
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r.pdf"))));
}

void TestSystemPrinter::the_screens_factory_takes_every_kind()
{
    PrinterSettings settings = system_printer(QString(), 576);
    QVERIFY(dynamic_cast<SystemPrinterOutput*>(screen_printer_output(settings).get()));
    settings.kind = PrinterKind::Network;
    settings.address = QStringLiteral("192.168.1.50");
    QVERIFY(dynamic_cast<EscPosOutput*>(screen_printer_output(settings).get()));
    settings.kind = PrinterKind::None;
    QVERIFY_THROWS_EXCEPTION(PrinterError, screen_printer_output(settings));
}

KESTROVA_TEST_MAIN(TestSystemPrinter)
#include "test_system_printer.moc"
