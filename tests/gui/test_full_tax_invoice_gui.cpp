// A full tax invoice asked for at the sale's detail, as a person does it: the buyer's
// particulars typed and checked, nothing issued by Enter or while something is missing,
// the invoice stored, written and printed once; asked again, a copy is printed and
// nothing new is issued.

#include "core/translation.h"
#include "support/escpos_stream.h"
#include "support/fake_printer.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/reports/full_tax_invoice_dialog.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The Actions column is where each sales row has its button for opening the sale's detail.
constexpr int VIEW = SalesHistoryModel::Actions;
// Printing to the fake printer is waited for with QTRY, for up to five seconds.
constexpr int PRINT_WAIT_MS = 5000;

TransactionDetailDialog* open_detail(const QWidget* page)
{
    // The first row of the sales table is used, and the detail dialog that this opens is returned.
    click_row_button(find<DataTableView>(page, "sales_table"), 0, VIEW);
    return shown<TransactionDetailDialog>();
}

} // namespace

class TestFullTaxInvoiceGui : public QObject {
    Q_OBJECT
private slots:
    // A box answer set in advance but not used would otherwise answer a box in the next test.
    void cleanup() { MessageBox::set_next_answer(MessageBox::NoButton); }
    void issued_once_from_the_sale_then_printed_as_copies();
    void shop_without_its_particulars_is_told_what_to_put_right();

private:
    UnexpectedBoxes _stray_boxes;
};

void TestFullTaxInvoiceGui::issued_once_from_the_sale_then_printed_as_copies()
{
    TestShop shop;
    // The seller's address, tax id and branch are set so that the shop may issue invoices; the
    // refusal test leaves these out.
    shop.set("store_address", "12 Sukhumvit Road, Bangkok 10110");
    shop.set("tax_enabled", "1");
    shop.set("seller_tax_id", "0105551234567");
    shop.set("seller_branch", "00000");
    FakePrinter printer;
    shop.set("printer_kind", "network");
    shop.set("printer_address", printer.address());
    // Text mode lets printed_text read back what the printer received.
    shop.set("printer_mode", "text");
    // Three Tea at 20.00 come to 60.00; the 64.20 checked on the printout is 60.00 with 7 % added.
    const std::int64_t sale = shop.sell({{shop.add(QStringLiteral("Tea"), 20.0, 50), 3}}).id;
    ReportsScreen page(shop.context());
    show_page(&page);

    // QPointer becomes null once the dialog is deleted, which is what the later
    // QTRY_VERIFY(!detail) waits for.
    QPointer<TransactionDetailDialog> detail = open_detail(&page);
    QVERIFY(detail);
    auto* ask = find<QPushButton>(detail, "full_invoice_btn");
    QCOMPARE(ask->text(), t("fti_button"));
    click(ask);
    QPointer<FullTaxInvoiceDialog> dialog = shown<FullTaxInvoiceDialog>();
    QVERIFY(dialog);
    auto* issue = find<QPushButton>(dialog, "issue_btn");
    auto* faults = find<QLabel>(dialog, "fti_faults");

    // Nothing typed: what is missing is said on the dialog, and nothing is issued.
    click(issue);
    QVERIFY(faults->isVisible());
    // With nothing typed, both faults are shown: name first, then address, one per line.
    QCOMPARE(faults->text(), t("fti_needs_name") + '\n' + t("fti_needs_address"));
    type_as_person(find<QLineEdit>(dialog, "buyer_name"), QStringLiteral("Siam Trading Co., Ltd."));
    auto* address = find<QPlainTextEdit>(dialog, "buyer_address");
    click(address);
    QTest::keyClicks(address, QStringLiteral("99/1 Bang Na-Trat Road"));
    // Return inside the address box adds a line break, which is stored with the address, as the
    // row check shows.
    QTest::keyClick(address, Qt::Key_Return);
    QTest::keyClicks(address, QStringLiteral("Samut Prakan 10540"));
    type_as_person(find<QLineEdit>(dialog, "buyer_tax_id"), QStringLiteral("0115556789012"));
    click(issue);
    // Once the tax id is given, the only fault left is the missing branch.
    QCOMPARE(faults->text(), t("fti_needs_branch"));
    // Enter in the last field issues nothing: only the button does.
    auto* branch = find<QLineEdit>(dialog, "buyer_branch");
    type_as_person(branch, QStringLiteral("00001"));
    QTest::keyClick(branch, Qt::Key_Return);
    // Enter in the branch field leaves the dialog open and stores no invoice.
    QVERIFY(dialog->isVisible());
    QCOMPARE(shop.count("full_tax_invoices"), 0);

    MessageBox::set_next_answer(MessageBox::Ok);
    click(issue);
    // Invoice number 1 is tied to this sale; the '#' prefix makes the tax id and branch compare as
    // text, leading zeros included.
    QCOMPARE(
        shop.rows("SELECT invoice_no, transaction_id, buyer_name, buyer_address, '#' || buyer_tax_id,"
                  " '#' || buyer_branch FROM full_tax_invoices"),
        QStringLiteral("1|%1|Siam Trading Co., Ltd.|99/1 Bang Na-Trat Road\nSamut Prakan 10540|#0115556789012|#00001")
            .arg(sale));
    QCOMPARE(MessageBox::last().title, t("fti_done_title"));
    // Native separators make the path match the message on every platform.
    const QString file = QDir::toNativeSeparators("receipts/tax_invoice_F000001.txt");
    QVERIFY2(MessageBox::last().text.contains(file), qPrintable(MessageBox::last().text));
    QTRY_VERIFY(!dialog);
    QTRY_VERIFY(!detail);
    QFile written(QDir(shop.root()).filePath(file));
    QVERIFY(written.open(QIODevice::ReadOnly | QIODevice::Text));
    QVERIFY(QString::fromUtf8(written.readAll()).contains(QStringLiteral("Buyer: Siam Trading Co., Ltd.")));
    // The printer gets the invoice itself.
    QTRY_VERIFY_WITH_TIMEOUT(printed_text(printer.received()).contains(QStringLiteral("ORIGINAL")), PRINT_WAIT_MS);
    const QString original = printed_text(printer.received());
    for (const char* particular : {"TAX INVOICE", "Tax invoice No.:", "F000001", "Siam Trading Co., Ltd.",
                                   "Samut Prakan 10540", "0115556789012", "Value before VAT:", "64.20 THB"})
        QVERIFY2(original.contains(QString::fromUtf8(particular)), particular);

    // Asked again: the button says which invoice; a copy is printed, nothing new is issued.
    detail = open_detail(&page);
    QVERIFY(detail);
    ask = find<QPushButton>(detail, "full_invoice_btn");
    // Once an invoice exists, the button names it.
    QCOMPARE(ask->text(), t("fti_button_copy", {{"number", "F000001"}}));
    click(ask);
    QVERIFY(!is_showing<FullTaxInvoiceDialog>());
    QTRY_VERIFY_WITH_TIMEOUT(printed_text(printer.received()).contains(QStringLiteral("COPY")), PRINT_WAIT_MS);
    // F000001 appears twice: once on the original and once on the copy.
    QCOMPARE(printed_text(printer.received()).count(QStringLiteral("F000001")), 2);
    QCOMPARE(shop.count("full_tax_invoices"), 1);
    // The invoice counter is still 1, so no new number was used for the copy.
    QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'full_tax_invoice'"),
             QStringLiteral("1"));
    detail->reject();
}

void TestFullTaxInvoiceGui::shop_without_its_particulars_is_told_what_to_put_right()
{
    TestShop shop;
    shop.set("tax_enabled", "1");
    shop.sell({{shop.add(QStringLiteral("Tea"), 20.0, 50), 1}});
    ReportsScreen page(shop.context());
    show_page(&page);
    QPointer<TransactionDetailDialog> detail = open_detail(&page);
    QVERIFY(detail);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(detail, "full_invoice_btn"));
    // The refusal lists each shop particular that is missing, under a heading line.
    QCOMPARE(MessageBox::last().title, t("fti_refused_title"));
    QCOMPARE(MessageBox::last().text,
             QStringList({t("fti_shop_not_ready"), "• " + t("set_invoice_tax_id"), "• " + t("fti_needs_shop_address")})
                 .join('\n'));
    QVERIFY(!is_showing<FullTaxInvoiceDialog>());
    QCOMPARE(shop.count("full_tax_invoices"), 0);

    // A sale that carried no VAT has no tax to invoice: there is nothing to ask for.
    detail->reject();
    // VAT is turned off before this sale so that it carries no tax.
    shop.set("tax_enabled", "0");
    shop.sell({{shop.add(QStringLiteral("Cake"), 45.0, 50), 1}});
    // The page is refreshed so the new sale is listed.
    page.refresh();
    detail = open_detail(&page);
    QVERIFY(detail);
    // A sale with no VAT has no invoice button at all.
    QVERIFY(!detail->findChild<QPushButton*>("full_invoice_btn"));
    detail->reject();
}

KESTROVA_TEST_MAIN(TestFullTaxInvoiceGui)
#include "test_full_tax_invoice_gui.moc"
