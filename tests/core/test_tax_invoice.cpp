// Abbreviated tax invoices: every particular on the receipt, numbers without gaps, a refund
// that names the invoice it cancels, and the particulars a shop must give before turning
// the mode on.

#include "core/books/refunds.h"
#include "core/sale/checkout.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Column count that every expected line is padded to; left_right and the dashed rule both use it,
// so the comparisons only match a receipt printed at this same width.
constexpr int RECEIPT_WIDTH = 42;

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A line with `left` at the start and `right` at the end of the receipt's width.
QString left_right(const QString& left, const QString& right)
{
    // Lengths are counted in code points through toStdU32String, and the gap is the width minus
    // both lengths: "Tax ID:" (7) and "0105551234567" (13) get 42 - 7 - 13 = 22 spaces between
    // them.
    return left + spaces(RECEIPT_WIDTH - int(left.toStdU32String().size()) - int(right.toStdU32String().size()))
        + right;
}

// VAT on, invoice mode on, and a particular for each of tax ID, branch and registration, matching
// the "complete" row of particulars_must_be_complete, so every later sale in the shop takes an
// invoice number.
void invoice_shop(TestShop& shop)
{
    shop.set("tax_enabled", "1");
    shop.set("tax_invoice_mode", "1");
    shop.set("seller_tax_id", "0105551234567");
    shop.set("seller_branch", "00000");
    shop.set("pos_registration", "E051234567890");
}

// One entry per transaction in id order, with "-" for a sale that holds no number, so gaps and
// unnumbered sales show in place: 1,2,-,-,3 reads as five sales of which three are invoices.
QStringList invoice_numbers(TestShop& shop)
{
    return shop
        .scalar("SELECT group_concat(COALESCE(invoice_no, '-'), ',') FROM (SELECT invoice_no FROM transactions"
                " ORDER BY id)")
        .split(QLatin1Char(','));
}

} // namespace

// Each test builds its own TestShop, so invoice counters do not carry from one test to the next.
class TestTaxInvoice : public QObject {
    Q_OBJECT
private slots:
    void receipt_carries_every_particular();
    void numbers_run_without_gaps();
    void refund_names_the_invoice_it_cancels();
    // QtTest feeds each row added here to particulars_must_be_complete, which runs once per row.
    void particulars_must_be_complete_data();
    void particulars_must_be_complete();
};

// A first sale is made so the checked one is number 2, printed zero-padded to six digits as
// "000002"; a count that always printed 1 would fail.
void TestTaxInvoice::receipt_carries_every_particular()
{
    TestShop shop;
    invoice_shop(shop);
    const std::int64_t tea = shop.add(QStringLiteral("ชาเขียว"), 20.0, 50);
    shop.sell({{tea, 1}});
    const CompletedSale sale = shop.sell({{tea, 3}});

    // The sale's receipt_path is relative to the shop's root folder.
    QFile file(QDir(shop.root()).filePath(sale.receipt_path));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Positions below count from the top of the file: the particulars start at index 3 and the
    // receipt number and date sit at index 10.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // From the top: the shop, the title, the seller's tax ID and branch, the machine, the
    // invoice's own number; then the goods, the VAT and the total, and that it holds the VAT.
    const QStringList particulars = {
        QStringLiteral("ใบกำกับภาษีอย่างย่อ"),
        QStringLiteral("TAX INVOICE (ABB)"),
        left_right("Tax ID:", "0105551234567"),
        left_right("Branch:", "00000 (Head office)"),
        left_right("POS Reg. No.:", "E051234567890"),
        left_right("Tax invoice No.:", "000002"),
        QString(RECEIPT_WIDTH, QLatin1Char('-')),
        left_right(QStringLiteral("Receipt #%1").arg(sale.id), lines.value(10).right(16)),
    };
    // Outer spaces are stripped because centred titles are padded; left_right lines have none, so
    // they compare as built. The last expected line borrows its date from the receipt itself, so
    // only its layout is checked here.
    QCOMPARE(lines.mid(3, particulars.size()).replaceInStrings(QRegularExpression("^ +| +$"), QString()), particulars);
    // "dd/MM/yyyy HH:mm" is 16 characters, which is why the date is taken as the line's last 16.
    QVERIFY(QDateTime::fromString(lines.value(10).right(16), "dd/MM/yyyy HH:mm").isValid());
    const int goods = int(lines.indexOf(QStringLiteral("ชาเขียว")));
    // The goods must follow the header block, which ends with the receipt-number line at index 10.
    QVERIFY2(goods > 10, qPrintable(lines.join('\n')));
    // Three units at 20.00 give the line amount 60.00.
    QCOMPARE(lines.at(goods + 1), left_right("  3 x 20.00", "60.00"));
    // 7% of 60.00 is 4.20, and the total 64.20 is the two added together.
    const int total = int(lines.indexOf(left_right("TOTAL:", "64.20 THB")));
    QVERIFY2(total > goods, qPrintable(lines.join('\n')));
    // The VAT line sits two lines above the total, with one line between them.
    QCOMPARE(lines.at(total - 2), left_right("VAT 7%:", "4.20"));
    QCOMPARE(lines.at(total + 1).trimmed(), QStringLiteral("ราคารวมภาษีมูลค่าเพิ่มแล้ว"));
    QCOMPARE(lines.at(total + 2).trimmed(), QStringLiteral("(VAT included)"));

    // The stored receipt shown again is the same invoice.
    const TransactionRow stored = *shop.store().sales().get_transaction(sale.id);
    // The first sale took 1, so this sale's stored number is 2; an unnumbered sale holds an empty
    // optional.
    QCOMPARE(stored.invoice_no, std::optional<std::int64_t>(2));
    // The receipt is rebuilt from the stored transaction, its items and the current settings
    // rather than from the saved file, so the number must come from the transaction row.
    const QString again = receipt_text(stored_receipt_lines(shop.store().settings().load(), stored,
                                                            shop.store().sales().get_transaction_items(sale.id)));
    QVERIFY(again.contains(left_right("Tax invoice No.:", "000002") + '\n'));
}

// Expected sequence over five stored sales: 1, 2, none, none, 3.
void TestTaxInvoice::numbers_run_without_gaps()
{
    TestShop shop;
    invoice_shop(shop);
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20.0, 50);
    const std::int64_t cake = shop.add(QStringLiteral("Cake"), 45.0, 50);
    // Takes invoice number 1.
    shop.sell({{tea, 1}});
    // A sale the store refuses half-way takes no number with it.
    shop.exec(QStringLiteral("CREATE TRIGGER refuse_cake BEFORE INSERT ON stock_logs WHEN NEW.product_id = %1"
                             " BEGIN SELECT RAISE(ABORT, 'ledger refused'); END")
                  .arg(cake));
    // The cake line's stock log is refused, so the whole sale fails; the number it drew has to
    // roll back with it, or the cake sale below would get 3 instead of 2.
    QVERIFY_THROWS_EXCEPTION(StoreError, shop.sell({{tea, 1}, {cake, 1}}));
    shop.exec(QStringLiteral("DROP TRIGGER refuse_cake"));
    // With the trigger gone, this sale takes number 2.
    shop.sell({{cake, 1}});
    // With the mode off (or VAT off) a receipt is no tax invoice and takes no number.
    shop.set("tax_invoice_mode", "0");
    const CompletedSale plain = shop.sell({{tea, 2}});
    QVERIFY(!plain.receipt_text.contains(QStringLiteral("ใบกำกับภาษีอย่างย่อ")));
    shop.set("tax_invoice_mode", "1");
    // Mode on but VAT off: this sale is not numbered either, as issues_tax_invoices needs both.
    shop.set("tax_enabled", "0");
    shop.sell({{tea, 1}});
    shop.set("tax_enabled", "1");
    const CompletedSale third = shop.sell({{tea, 1}});
    // Five sales later the third invoice gets 3, showing that neither the refused sale nor the two
    // plain ones used up a number.
    QVERIFY(third.receipt_text.contains(left_right("Tax invoice No.:", "000003") + '\n'));

    // The refused sale left no transaction row, so there are five entries, not six.
    QCOMPARE(invoice_numbers(shop), (QStringList{"1", "2", "-", "-", "3"}));
    // The series counter holds the last number handed out, so the refused sale never advanced it.
    QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'tax_invoice'"), QStringLiteral("3"));
    // Two sales can never carry one number.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             shop.exec(QStringLiteral("UPDATE transactions SET invoice_no = 1 WHERE id = 2")));
}

void TestTaxInvoice::refund_names_the_invoice_it_cancels()
{
    TestShop shop;
    invoice_shop(shop);
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20.0, 50);
    // A first sale is made so the refunded one is invoice 2.
    shop.sell({{tea, 1}});
    const CompletedSale sale = shop.sell({{tea, 2}});
    const std::vector<TransactionItemRow> lines = shop.store().sales().get_transaction_items(sale.id);
    NewRefund refund;
    refund.transaction_id = sale.id;
    // One unit of the sale's first item line is refunded.
    refund.lines = {{lines.at(0).id, 1}};
    refund.reason = QStringLiteral("Spilt");
    Refunds refunds(shop.store(), QDir(shop.root()));
    // Settings are loaded fresh, so the refund sees invoice mode on.
    const CompletedRefund done = refunds.refund(refund, shop.store().settings().load(), shop.access().actor());
    QVERIFY2(done.receipt_text.contains(left_right("Cancels tax invoice No.:", "000002") + '\n'),
             qPrintable(done.receipt_text));
    // A refund is its own document: it takes no invoice number.
    QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'tax_invoice'"), QStringLiteral("2"));
}

// Each row lists the fault codes expected, in order. Shown by the rows: the tax ID must be 13
// ASCII digits, the branch five digits, and the registration only non-blank ("E05" passes, two
// spaces do not).
void TestTaxInvoice::particulars_must_be_complete_data()
{
    QTest::addColumn<bool>("mode");
    QTest::addColumn<bool>("vat");
    QTest::addColumn<QString>("tax_id");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<QStringList>("faults");
    // With the mode off, empty particulars raise nothing.
    QTest::newRow("mode off: nothing asked") << false << false << ""
                                             << ""
                                             << "" << QStringList();
    QTest::newRow("complete") << true << true << "0105551234567"
                              << "00000"
                              << "E051234567890" << QStringList();
    QTest::newRow("VAT off") << true << false << "0105551234567"
                             << "00001"
                             << "E05" << QStringList{"set_invoice_needs_vat"};
    QTest::newRow("tax ID of 12 digits") << true << true << "010555123456"
                                         << "00000"
                                         << "E05" << QStringList{"set_invoice_tax_id"};
    QTest::newRow("tax ID with a dash") << true << true << "0-105551-23456"
                                        << "00000"
                                        << "E05" << QStringList{"set_invoice_tax_id"};
    QTest::newRow("Thai digits are not the ID's") << true << true << "๐๑๐๕๕๕๑๒๓๔๕๖๗"
                                                  << "00000"
                                                  << "E05" << QStringList{"set_invoice_tax_id"};
    QTest::newRow("branch of 3 digits, no registration")
        << true << true << "0105551234567"
        << "001"
        << "  " << QStringList{"set_invoice_branch", "set_invoice_pos_reg"};
}

void TestTaxInvoice::particulars_must_be_complete()
{
    QFETCH(bool, mode);
    QFETCH(bool, vat);
    QFETCH(QString, tax_id);
    QFETCH(QString, branch);
    QFETCH(QString, registration);
    QFETCH(QStringList, faults);
    // Defaults first, then only the five fields under test are set, so the other defaults cannot
    // add faults.
    ShopSettings settings = ShopSettings::defaults();
    settings.tax_invoice_mode = mode;
    settings.tax_enabled = vat;
    settings.seller_tax_id = tax_id;
    settings.seller_branch = branch;
    settings.pos_registration = registration;
    // Compared as a list, so the order of the codes matters as well as the set.
    QCOMPARE(settings.tax_invoice_faults(), faults);
    // Issuing depends only on mode and VAT, not on the particulars: the last row has two faults
    // yet still issues.
    QCOMPARE(settings.issues_tax_invoices(), mode && vat);
}

KESTROVA_TEST_MAIN(TestTaxInvoice)
#include "test_tax_invoice.moc"
