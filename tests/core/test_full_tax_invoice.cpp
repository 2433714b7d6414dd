// Full tax invoices made out to a buyer on request: every particular on the document,
// one invoice per sale in a series of its own without gaps, nothing issued for a sale
// that carried no VAT or was taken back whole, and an issued invoice that never changes.

#include "core/books/full_tax_invoices.h"
#include "core/books/refunds.h"
#include "core/sale/receipt.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/shop_settings.h"
#include "core/store/invoice_book.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QtTest>

Q_DECLARE_METATYPE(kestrova::Buyer)

using namespace kestrova;
using namespace kestrova::testing;

namespace {


QString left_right(const QString& left, const QString& right)
{
    return left
        + QString(WIDTH - int(left.toStdU32String().size()) - int(right.toStdU32String().size()), QLatin1Char(' '))
        + right;
}

void registered_shop(TestShop& shop)
{
    shop.set("store_name", "ร้านสมชาย");
    shop.set("store_address", "12 ถนนสุขุมวิท\nกรุงเทพฯ 10110");
    shop.set("tax_enabled", "1");
    shop.set("seller_tax_id", "0105551234567");
    shop.set("seller_branch", "00000");
}

const Buyer BUYER{QStringLiteral("บริษัท ตัวอย่าง จำกัด"),
                  QStringLiteral("99/1 Moo 4, Bang Na-Trat Road, Bang Phli Yai, Bang Phli\nSamut Prakan 10540"),
                  QStringLiteral("0115556789012"), QStringLiteral("00001")};

FullTaxInvoices invoices_of(TestShop& shop)
{
    return FullTaxInvoices(shop.store(), QDir(shop.root()));
}

InvoiceRefused::Why refusal(TestShop& shop, std::int64_t sale_id, const Buyer& buyer = BUYER)
{
    try {
        invoices_of(shop).issue(sale_id, buyer, shop.store().settings().load(), shop.access().actor());
    } catch (const InvoiceRefused& refused) {
        return refused.why;
    }
    QTest::qFail("The invoice was issued", __FILE__, __LINE__);
    return InvoiceRefused::Why::NoSuchSale;
}

} // namespace

class TestFullTaxInvoice : public QObject {
    Q_OBJECT
private slots:
    void invoice_carries_every_particular_data();
    void invoice_carries_every_particular();
    void one_invoice_per_sale_numbered_without_gaps_data() { add_engine_column(); }
    void one_invoice_per_sale_numbered_without_gaps();
    void particulars_must_be_complete_data();
    void particulars_must_be_complete();
    void a_refund_of_an_invoiced_sale_issues_a_credit_note_data();
    void a_refund_of_an_invoiced_sale_issues_a_credit_note();
    void credit_notes_numbered_without_gaps_data() { add_engine_column(); }
    void credit_notes_numbered_without_gaps();
    void documents_date_in_the_buddhist_era_where_the_shop_does();
};

void TestFullTaxInvoice::invoice_carries_every_particular_data()
{
    QTest::addColumn<bool>("vat_included");
    QTest::addColumn<QStringList>("figures");
    // 3 × 20.00: VAT added to the prices, or worked out of them (60 × 7 ÷ 107 = 3.925…).
    QTest::newRow("VAT added") << false
                               << QStringList{left_right("Subtotal:", "60.00"),
                                              left_right("Value before VAT:", "60.00"), left_right("VAT 7%:", "4.20"),
                                              QString(WIDTH, '-'), left_right("TOTAL:", "64.20 THB")};
    QTest::newRow("VAT included") << true
                                  << QStringList{left_right("Subtotal:", "60.00"),
                                                 left_right("Value before VAT:", "56.07"),
                                                 left_right("VAT 7%:", "3.93"), QString(WIDTH, '-'),
                                                 left_right("TOTAL:", "60.00 THB")};
}

void TestFullTaxInvoice::invoice_carries_every_particular()
{
    QFETCH(bool, vat_included);
    QFETCH(QStringList, figures);
    TestShop shop;
    registered_shop(shop);
    shop.set("prices_include_vat", vat_included ? "1" : "0");
    shop.set("tax_invoice_mode", "1");
    shop.set("pos_registration", "E051234567890");
    const std::int64_t tea = shop.add(QStringLiteral("ชาเขียว"), 20.0, 50);
    shop.sell({{tea, 1}});
    const std::int64_t sale = shop.sell({{tea, 3}}).id;

    const IssuedInvoice issued
        = invoices_of(shop).issue(sale, BUYER, shop.store().settings().load(), shop.access().actor());
    QCOMPARE(issued.invoice.invoice_no, std::int64_t(1));
    QCOMPARE(issued.path, QDir::toNativeSeparators("receipts/tax_invoice_F000001.txt"));
    QVERIFY(!issued.file_error);
    QFile file(QDir(shop.root()).filePath(issued.path));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString date = issued.invoice.issued_at.left(16);
    const QString printed_date = QDateTime::fromString(date, "yyyy-MM-dd HH:mm").toString("dd/MM/yyyy HH:mm");
    const QString sold_at
        = QDateTime::fromString(
              shop.scalar(QStringLiteral("SELECT date FROM transactions WHERE id = %1").arg(sale)).left(16),
              "yyyy-MM-dd HH:mm")
              .toString("dd/MM/yyyy HH:mm");
    // The title; the seller with its address, tax ID and branch; the number, the date, the
    // sale it is for and the abbreviated invoice it replaces; the buyer, wrapped to the width.
    const QStringList head = {
        QString(WIDTH, '='),
        QStringLiteral("ใบกำกับภาษี"),
        QStringLiteral("TAX INVOICE"),
        QStringLiteral("ต้นฉบับ / ORIGINAL"),
        QString(WIDTH, '='),
        QStringLiteral("Seller: ร้านสมชาย"),
        QStringLiteral("12 ถนนสุขุมวิท"),
        QStringLiteral("กรุงเทพฯ 10110"),
        left_right("Tax ID:", "0105551234567"),
        left_right("Branch:", "00000 (Head office)"),
        QString(WIDTH, '-'),
        left_right("Tax invoice No.:", "F000001"),
        left_right("Date:", printed_date),
        left_right(QStringLiteral("For receipt #%1").arg(sale), sold_at),
        left_right("Replaces ABB No.:", "000002"),
        QString(WIDTH, '-'),
        QStringLiteral("Buyer: บริษัท ตัวอย่าง จำกัด"),
        QStringLiteral("99/1 Moo 4, Bang Na-Trat Road, Bang Phli"),
        QStringLiteral("Yai, Bang Phli"),
        QStringLiteral("Samut Prakan 10540"),
        left_right("Buyer tax ID:", "0115556789012"),
        left_right("Buyer branch:", "00001"),
        QString(WIDTH, '-'),
        QStringLiteral("ชาเขียว"),
    };
    QCOMPARE(lines.mid(0, head.size()).replaceInStrings(QRegularExpression("^ +| +$"), QString()), head);
    const QStringList goods = QStringList{left_right("  3 x 20.00", "60.00"), QString(WIDTH, '-')} + figures;
    QCOMPARE(lines.mid(head.size(), goods.size()), goods);

    // Asked again, the same invoice comes back as a copy to print; the original's file stays.
    const std::optional<IssuedInvoice> copy
        = invoices_of(shop).copy_of(sale, shop.store().settings().load(), shop.access().actor());
    QVERIFY(copy);
    QCOMPARE(copy->invoice.invoice_no, std::int64_t(1));
    QVERIFY(copy->text.contains(QStringLiteral("สำเนา / COPY")));
    QCOMPARE(copy->text.split('\n').mid(4), QString(lines.join('\n')).split('\n').mid(4));
    QVERIFY(copy->path.isEmpty());
    file.seek(0);
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("ต้นฉบับ / ORIGINAL")));
}

void TestFullTaxInvoice::one_invoice_per_sale_numbered_without_gaps()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20.0, 50);
    const std::int64_t no_vat = shop.sell({{tea, 1}}).id;
    registered_shop(shop);
    const std::int64_t first = shop.sell({{tea, 1}}).id;
    const std::int64_t voided = shop.sell({{tea, 2}}).id;
    const std::int64_t second = shop.sell({{tea, 1}}).id;
    Refunds(shop.store(), QDir(shop.root()))
        .refund_all(voided, PaymentType::Cash, QStringLiteral("Wrong goods"), shop.store().settings().load(),
                    shop.access().actor());

    const ShopSettings settings = shop.store().settings().load();
    QCOMPARE(invoices_of(shop).issue(first, BUYER, settings, shop.access().actor()).invoice.invoice_no,
             std::int64_t(1));
    // Refused, each takes no number: a sale without VAT, one taken back whole, one that is
    // not there, and the first sale again.
    QCOMPARE(refusal(shop, no_vat), InvoiceRefused::Why::NoVat);
    QCOMPARE(refusal(shop, voided), InvoiceRefused::Why::NothingLeft);
    QCOMPARE(refusal(shop, 999), InvoiceRefused::Why::NoSuchSale);
    QCOMPARE(refusal(shop, first, Buyer{"Someone else", "Elsewhere", "", ""}), InvoiceRefused::Why::AlreadyIssued);
    QCOMPARE(invoices_of(shop).issue(second, BUYER, settings, shop.access().actor()).invoice.invoice_no,
             std::int64_t(2));

    QCOMPARE(shop.rows("SELECT invoice_no, transaction_id, buyer_name || ' ' || buyer_tax_id || '/' || buyer_branch,"
                       " issued_by FROM full_tax_invoices ORDER BY invoice_no"),
             QStringLiteral("1|%1|บริษัท ตัวอย่าง จำกัด 0115556789012/00001|,2|%2|บริษัท ตัวอย่าง จำกัด 0115556789012/00001|")
                 .arg(first)
                 .arg(second));
    QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'full_tax_invoice'"),
             QStringLiteral("2"));
    QCOMPARE(shop.rows("SELECT action, detail FROM audit_log WHERE action = 'full_tax_invoice' ORDER BY id"),
             QStringLiteral("full_tax_invoice|No. 1 for sale #%1 to บริษัท ตัวอย่าง จำกัด,"
                            "full_tax_invoice|No. 2 for sale #%2 to บริษัท ตัวอย่าง จำกัด")
                 .arg(first)
                 .arg(second));
    // The abbreviated invoices' run is untouched: this shop issues none.
    QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'tax_invoice'"), QStringLiteral("0"));

    // An issued invoice cannot be changed or taken away, by this program or any other.
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             shop.exec("UPDATE full_tax_invoices SET buyer_name = 'X' WHERE invoice_no = 1"));
    QVERIFY_THROWS_EXCEPTION(StoreError, shop.exec("DELETE FROM full_tax_invoices WHERE invoice_no = 2"));
    QCOMPARE(shop.count("full_tax_invoices"), 2);
}

void TestFullTaxInvoice::particulars_must_be_complete_data()
{
    QTest::addColumn<Buyer>("buyer");
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("a person") << Buyer{" Somchai ", "1 Road\n", "", ""} << QStringList{};
    QTest::newRow("a registered buyer") << BUYER << QStringList{};
    QTest::newRow("nothing") << Buyer{" ", "\n", "", ""} << QStringList{"fti_needs_name", "fti_needs_address"};
    QTest::newRow("short tax ID") << Buyer{"A", "B", "011555678901", "00000"} << QStringList{"fti_tax_id_digits"};
    QTest::newRow("letters in tax ID") << Buyer{"A", "B", "01155567890AB", "00000"} << QStringList{"fti_tax_id_digits"};
    QTest::newRow("tax ID without branch") << Buyer{"A", "B", "0115556789012", ""} << QStringList{"fti_needs_branch"};
    QTest::newRow("branch of 4 digits") << Buyer{"A", "B", "0115556789012", "0001"} << QStringList{"fti_branch_digits"};
    QTest::newRow("branch without tax ID") << Buyer{"A", "B", "", "00000"} << QStringList{"fti_branch_without_tax_id"};
}

void TestFullTaxInvoice::particulars_must_be_complete()
{
    QFETCH(Buyer, buyer);
    QFETCH(QStringList, faults);
    QCOMPARE(buyer_faults(buyer), faults);

    TestShop shop;
    registered_shop(shop);
    const std::int64_t sale = shop.sell({{shop.add(QStringLiteral("Tea"), 20.0, 5), 1}}).id;
    if (!faults.isEmpty()) {
        QCOMPARE(refusal(shop, sale, buyer), InvoiceRefused::Why::BuyerParticulars);
        QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'full_tax_invoice'"),
                 QStringLiteral("0"));
        return;
    }
    // The shop's own particulars come first: without its address or VAT nothing is issued.
    shop.set("store_address", " ");
    QCOMPARE(shop.store().settings().load().full_invoice_faults(), QStringList{"fti_needs_shop_address"});
    QCOMPARE(refusal(shop, sale, buyer), InvoiceRefused::Why::SellerParticulars);
    shop.set("store_address", "1 Road");
    shop.set("tax_enabled", "0");
    QCOMPARE(shop.store().settings().load().full_invoice_faults(), QStringList{"set_invoice_needs_vat"});
    shop.set("tax_enabled", "1");
    const IssuedInvoice issued
        = invoices_of(shop).issue(sale, buyer, shop.store().settings().load(), shop.access().actor());
    // Kept as typed, without the blanks around it.
    QCOMPARE(issued.invoice.buyer.name, buyer.name.trimmed());
    QCOMPARE(issued.invoice.buyer.address, buyer.address.trimmed());
}

void TestFullTaxInvoice::a_refund_of_an_invoiced_sale_issues_a_credit_note_data()
{
    QTest::addColumn<bool>("vat_included");
    QTest::addColumn<double>("discount");
    QTest::addColumn<int>("teas_back"); // of the 3 sold at 20.00
    QTest::addColumn<QStringList>("figures"); // original, correct, difference, VAT, total credited
    // 3 × 20.00 = 60.00 before VAT, 4.20 VAT; one back: 20.00 and its 1.40.
    QTest::newRow("one of three back") << false << 0.0 << 1
                                       << QStringList{"60.00", "40.00", "20.00", "1.40", "21.40 THB"};
    QTest::newRow("all back (the sale's void)") << false << 0.0 << 3
                                                << QStringList{"60.00", "0.00", "60.00", "4.20", "64.20 THB"};
    // 60.00 less 6.00 off: 54.00, 3.78 VAT; one tea's share is 18.00 and 1.26.
    QTest::newRow("a discounted sale") << false << 6.0 << 1
                                       << QStringList{"54.00", "36.00", "18.00", "1.26", "19.26 THB"};
    // 60.00 with its VAT within: 3.93 VAT (60 × 7 ÷ 107 = 3.925…), 56.07 before it; one tea
    // is a third of each: 1.31 VAT, 18.69 before it.
    QTest::newRow("VAT within the prices") << true << 0.0 << 1
                                           << QStringList{"56.07", "37.38", "18.69", "1.31", "20.00 THB"};
}

void TestFullTaxInvoice::a_refund_of_an_invoiced_sale_issues_a_credit_note()
{
    QFETCH(bool, vat_included);
    QFETCH(double, discount);
    QFETCH(int, teas_back);
    QFETCH(QStringList, figures);
    TestShop shop;
    registered_shop(shop);
    shop.set("prices_include_vat", vat_included ? "1" : "0");
    const std::int64_t tea = shop.add(QStringLiteral("ชาเขียว"), 20.0, 50);
    const std::int64_t sale = shop.sell({{tea, 3}}, discount).id;
    const ShopSettings settings = shop.store().settings().load();
    invoices_of(shop).issue(sale, BUYER, settings, shop.access().actor());

    NewRefund request;
    request.transaction_id = sale;
    request.lines.push_back({shop.store().refunds().get_refundable(sale).lines.front().id, teas_back});
    request.reason = QStringLiteral("สินค้าชำรุด / damaged");
    const CompletedRefund done = Refunds(shop.store(), QDir(shop.root())).refund(request, settings, shop.access().actor());

    QVERIFY(done.credit_note);
    QCOMPARE(done.refund.credit_note_no, std::optional<std::int64_t>(1));
    QCOMPARE(done.credit_note_path, QDir::toNativeSeparators("receipts/credit_note_CN000001.txt"));
    QFile file(QDir(shop.root()).filePath(done.credit_note_path));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const auto printed = [](const QString& stored) {
        return QDateTime::fromString(stored.left(16), "yyyy-MM-dd HH:mm").toString("dd/MM/yyyy HH:mm");
    };
    const QStringList expected = {
        QString(WIDTH, '='),
        QStringLiteral("ใบลดหนี้"),
        QStringLiteral("CREDIT NOTE"),
        QStringLiteral("ต้นฉบับ / ORIGINAL"),
        QString(WIDTH, '='),
        QStringLiteral("Seller: ร้านสมชาย"),
        QStringLiteral("12 ถนนสุขุมวิท"),
        QStringLiteral("กรุงเทพฯ 10110"),
        left_right("Tax ID:", "0105551234567"),
        left_right("Branch:", "00000 (Head office)"),
        QString(WIDTH, '-'),
        left_right("Credit note No.:", "CN000001"),
        left_right("Date:", printed(done.credit_note->issued_at)),
        left_right("For tax invoice No.:", "F000001"),
        left_right("Invoice date:", printed(shop.scalar("SELECT issued_at FROM full_tax_invoices"))),
        QStringLiteral("Refund #%1 of receipt #%2").arg(done.refund.id).arg(sale),
        QString(WIDTH, '-'),
        QStringLiteral("Buyer: บริษัท ตัวอย่าง จำกัด"),
        QStringLiteral("99/1 Moo 4, Bang Na-Trat Road, Bang Phli"),
        QStringLiteral("Yai, Bang Phli"),
        QStringLiteral("Samut Prakan 10540"),
        left_right("Buyer tax ID:", "0115556789012"),
        left_right("Buyer branch:", "00001"),
        QString(WIDTH, '-'),
        left_right("Original value:", figures[0]),
        left_right("Correct value:", figures[1]),
        left_right("Difference:", figures[2]),
        left_right("VAT 7%:", figures[3]),
        QString(WIDTH, '-'),
        left_right("TOTAL CREDITED:", figures[4]),
        QStringLiteral("Reason: สินค้าชำรุด / damaged"),
        QString(WIDTH, '='),
    };
    QCOMPARE(lines.mid(0, expected.size()).replaceInStrings(QRegularExpression("^ +| +$"), QString()), expected);
    // The note is printed after the refund's receipt, in the same job.
    const QString printed_job = receipt_text(done.receipt_lines);
    const QString note_text = receipt_text(credit_note_lines(settings, *done.credit_note,
                                                             *shop.store().sales().get_transaction(sale),
                                                             *shop.store().invoices().full_invoice_of(sale)));
    QVERIFY2(printed_job.endsWith(note_text) && printed_job.size() > note_text.size(), qPrintable(printed_job));
    QCOMPARE(printed_job.chopped(note_text.size()).trimmed(), done.receipt_text.trimmed());
    QCOMPARE(shop.scalar("SELECT detail FROM audit_log WHERE action = 'credit_note'"),
             QStringLiteral("No. 1 for refund #%1 of sale #%2, tax invoice No. 1: %3")
                 .arg(done.refund.id)
                 .arg(sale)
                 .arg(figures[4].chopped(4)));
}

void TestFullTaxInvoice::credit_notes_numbered_without_gaps()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    registered_shop(shop);
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20.0, 50);
    const std::int64_t invoiced = shop.sell({{tea, 3}}).id;
    const std::int64_t plain = shop.sell({{tea, 1}}).id;
    const ShopSettings settings = shop.store().settings().load();
    invoices_of(shop).issue(invoiced, BUYER, settings, shop.access().actor());
    Refunds refunds(shop.store(), QDir(shop.root()));
    const auto back = [&](std::int64_t sale, std::int64_t units) {
        NewRefund request;
        request.transaction_id = sale;
        request.lines.push_back({shop.store().refunds().get_refundable(sale).lines.front().id, units});
        request.reason = QStringLiteral("Returned");
        return refunds.refund(request, settings, shop.access().actor());
    };

    // A sale without a full tax invoice gives back no credit note.
    QVERIFY(!back(plain, 1).credit_note);
    QCOMPARE(back(invoiced, 1).refund.credit_note_no, std::optional<std::int64_t>(1));
    // A refund refused takes no number.
    QVERIFY_THROWS_EXCEPTION(RefundRefused, back(invoiced, 5));
    const CompletedRefund rest = back(invoiced, 2);
    QCOMPARE(rest.refund.credit_note_no, std::optional<std::int64_t>(2));
    QCOMPARE(rest.credit_note->correct_value, 0.0);

    QCOMPARE(shop.rows("SELECT credit_note_no, invoice_no, original_value, correct_value, difference, vat"
                       " FROM credit_notes ORDER BY credit_note_no"),
             QStringLiteral("1|1|60|40|20|1.4,2|1|60|0|40|2.8"));
    QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'credit_note'"), QStringLiteral("2"));
    // An issued credit note cannot be changed or taken away, by this program or any other.
    QVERIFY_THROWS_EXCEPTION(StoreError, shop.exec("UPDATE credit_notes SET difference = 0 WHERE credit_note_no = 1"));
    QVERIFY_THROWS_EXCEPTION(StoreError, shop.exec("DELETE FROM credit_notes WHERE credit_note_no = 2"));
}

void TestFullTaxInvoice::documents_date_in_the_buddhist_era_where_the_shop_does()
{
    TestShop shop;
    registered_shop(shop);
    shop.set("buddhist_era", "1");
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20.0, 50);
    const std::int64_t sale = shop.sell({{tea, 1}}).id;
    const IssuedInvoice issued
        = invoices_of(shop).issue(sale, BUYER, shop.store().settings().load(), shop.access().actor());
    const QDateTime when = QDateTime::fromString(issued.invoice.issued_at, "yyyy-MM-dd HH:mm:ss");
    // 2026 is 2569 in the Buddhist era: the year only, the day and month as they were.
    const QString expected = when.toString("dd/MM/") + QString::number(when.date().year() + 543)
        + when.toString(" HH:mm");
    QVERIFY2(issued.text.contains(left_right("Date:", expected)), qPrintable(issued.text));
    QVERIFY2(shop.receipt_text(sale).contains(QString::number(when.date().year() + 543) + " "),
             qPrintable(shop.receipt_text(sale)));

    shop.set("buddhist_era", "0");
    const std::optional<IssuedInvoice> copy
        = invoices_of(shop).copy_of(sale, shop.store().settings().load(), shop.access().actor());
    QVERIFY(copy);
    QVERIFY2(copy->text.contains(left_right("Date:", when.toString("dd/MM/yyyy HH:mm"))), qPrintable(copy->text));
}

KESTROVA_TEST_MAIN(TestFullTaxInvoice)
#include "test_full_tax_invoice.moc"
