// The shop's documents saved as A4 PDFs as a person does it: a sale's full tax invoice (its
// copy) and a refund's credit note from the sale's detail, a Z report from its tab. Each file
// is read back with Poppler (its text, and a picture of its first page); a name already taken
// is never written over; a cashier's copy of an invoice waits for the owner's PIN.

#include "core/books/full_tax_invoices.h"
#include "core/books/refunds.h"
#include "core/money.h"
#include "core/store/refund_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/pdf_text.h"
#include "support/read_only_folder.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"
#include "ui/reports/full_tax_invoice_dialog.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/reports/z_reports_model.h"
#include "ui/widgets/data_table_view.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Name, address, tax id and branch; the address's line break prints as ", " on the A4 invoice.
const Buyer BUYER{QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("99/1 Bang Na-Trat Road\nSamut Prakan 10540"),
                  QStringLiteral("0115556789012"), QStringLiteral("00001")};

// A VAT-registered shop that gives abbreviated tax invoices at the counter.
void registered_shop(TestShop& shop)
{
    shop.set("store_name", "ร้านสมชาย");
    shop.set("store_address", "12 ถนนสุขุมวิท\nกรุงเทพฯ 10110");
    shop.set("tax_enabled", "1");
    // With prices including VAT, the 240.00 total holds its VAT of 15.70.
    shop.set("prices_include_vat", "1");
    shop.set("tax_invoice_mode", "1");
    shop.set("pos_registration", "E0123456789");
    shop.set("seller_tax_id", "0105551234567");
    shop.set("seller_branch", "00000");
}

// Two lines and a discount, invoiced to BUYER: its sale's id.
std::int64_t invoiced_sale(TestShop& shop)
{
    const std::int64_t tea = shop.add(QStringLiteral("ชาเขียว"), 20.0, 50);
    const std::int64_t rice = shop.add(QStringLiteral("Jasmine rice 5 kg"), 185.0, 10);
    // Three teas and the rice with 5.00 off: 60.00 + 185.00 − 5.00 = 240.00.
    const std::int64_t sale = shop.sell({{tea, 3}, {rice, 1}}, 5.0).id;
    // The full invoice is issued here, as F000001, the first of the shop, so the screens only save
    // its copy.
    FullTaxInvoices(shop.store(), QDir(shop.root()))
        .issue(sale, BUYER, shop.store().settings().load(), shop.access().actor());
    return sale;
}

TransactionDetailDialog* open_detail(const QWidget* page)
{
    // Presses the actions button on the sales table's first row; the dialog it opens is returned,
    // and each test checks it is there.
    click_row_button(find<DataTableView>(page, "sales_table"), 0, SalesHistoryModel::Actions);
    return shown<TransactionDetailDialog>();
}

// The person presses `button`, names the file and answers the box that says where it went.
void save_as(QPushButton* button, const QString& path)
{
    // The chooser's path and the box's answer must be queued before the click, since pressing runs
    // the whole save.
    FileChooser::set_next_path(path);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(button);
}

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every line of `expected` (each as parts in order) is in the PDF's text; the first page is
// a portrait sheet with something printed on it.
void check_document(const QString& pdf, const std::vector<QStringList>& expected)
{
    const QStringList text = pdf_lines(pdf);
    for (const QStringList& parts : expected) {
        QStringList plain;
        // Each part is stripped with without_marks before it is looked for, and has_line wants the
        // parts in order on one line.
        for (const QString& part : parts)
            plain << without_marks(part);
        QVERIFY2(has_line(text, plain), qPrintable(parts.join(" … ") + QStringLiteral(" in\n") + text.join('\n')));
    }
    const QImage page = first_page(pdf);
    QVERIFY(!page.isNull());
    // Taller than wide: the page is upright.
    QVERIFY2(page.height() > page.width(), "an A4 sheet upright");
    // The inked share must pass 0.005; the figure is printed when it does not.
    QVERIFY2(inked(page) > 0.005, qPrintable(QString::number(inked(page))));
}

} // namespace

// Each test is followed by cleanup, which checks for boxes left over and resets the language.
class TestA4Documents : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void invoice_saved_as_the_original_when_issued();
    void invoice_copy_saved_and_never_written_over();
    void credit_note_saved_from_the_refunded_sale();
    void z_report_saved_from_its_tab();
    void cashier_saves_the_invoice_copy_with_the_owner();
    void folder_that_cannot_be_written_is_told_and_nothing_recorded();

private:
    // Holds any message box that came up with no answer queued, so cleanup can fail the test on
    // it.
    UnexpectedBoxes _stray_boxes;
};

void TestA4Documents::cleanup()
{
    // A queued answer left unused must not reach the next test.
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_stray_boxes);
    // Tests start their shop in English; the language goes back to Thai after each.
    set_lang(QStringLiteral("th"));
}

// The person issues the invoice at the sale's detail with the A4 box ticked, then names the file.
void TestA4Documents::invoice_saved_as_the_original_when_issued()
{
    TestShop shop(QStringLiteral("en"));
    registered_shop(shop);
    // Two teas at 20.00 make a sale of 40.00, with no invoice yet.
    shop.sell({{shop.add(QStringLiteral("ชาเขียว"), 20.0, 50), 2}});
    ReportsScreen page(shop.context());
    show_page(&page);
    TransactionDetailDialog* detail = open_detail(&page);
    QVERIFY(detail);
    click(find<QPushButton>(detail, "full_invoice_btn"));
    auto* dialog = shown<FullTaxInvoiceDialog>();
    QVERIFY(dialog);
    type_as_person(find<QLineEdit>(dialog, "buyer_name"), QStringLiteral("Siam Trading Co., Ltd."));
    auto* address = find<QPlainTextEdit>(dialog, "buyer_address");
    click(address);
    QTest::keyClicks(address, QStringLiteral("99/1 Bang Na-Trat Road"));
    auto* a4 = find<QCheckBox>(dialog, "a4_pdf_check");
    // Clicked near the left edge so it hits the box itself and not its label.
    QTest::mouseClick(a4, Qt::LeftButton, {}, QPoint(8, a4->height() / 2)); // on the box itself
    QVERIFY(a4->isChecked());

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("original.pdf"));
    FileChooser::set_next_path(pdf);
    // Two answers are queued in the order the boxes come up.
    MessageBox::set_next_answer(MessageBox::Ok); // issued
    MessageBox::set_next_answer(MessageBox::Ok); // saved
    click(find<QPushButton>(dialog, "issue_btn"));
    // The saved message shows the path with the platform's separators.
    QCOMPARE(MessageBox::last().text, QStringLiteral("The document is saved:\n%1").arg(QDir::toNativeSeparators(pdf)));
    check_document(pdf,
                   {{"ใบกำกับภาษี / TAX INVOICE", "ต้นฉบับ / ORIGINAL"},
                    {"No. F000001"},
                    {"Buyer: Siam Trading Co., Ltd."},
                    {"ชาเขียว", "2", "20.00", "40.00"},
                    {"Total", "40.00"}});
    // The invoice saved when issued is the original, so no COPY is on it.
    QVERIFY(!pdf_lines(pdf).join('\n').contains(QStringLiteral("COPY")));
    // The audit names the file without its folder.
    QCOMPARE(shop.rows(QStringLiteral("SELECT detail FROM audit_log WHERE action = 'export'")),
             QStringLiteral("tax invoice F000001 → original.pdf"));
}

void TestA4Documents::invoice_copy_saved_and_never_written_over()
{
    TestShop shop(QStringLiteral("en"));
    registered_shop(shop);
    // The invoice is already issued, so what this test saves is its copy.
    const std::int64_t sale = invoiced_sale(shop);
    ReportsScreen page(shop.context());
    show_page(&page);
    TransactionDetailDialog* detail = open_detail(&page);
    QVERIFY(detail);
    auto* save = find<QPushButton>(detail, "a4_invoice_btn");
    QCOMPARE(save->text(), QStringLiteral("Save as A4 PDF…"));

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("invoice.pdf"));
    save_as(save, pdf);
    QCOMPARE(MessageBox::last().text, QStringLiteral("The document is saved:\n%1").arg(QDir::toNativeSeparators(pdf)));
    // 3 × 20.00 + 185.00 − 5.00 = 240.00 with 7% VAT in it: 15.70, and 224.30 before it.
    check_document(pdf,
                   {{"ใบกำกับภาษี / TAX INVOICE", "สำเนา / COPY"},
                    {"ร้านสมชาย"},
                    {"12 ถนนสุขุมวิท, กรุงเทพฯ 10110"},
                    {"Tax ID: 0105551234567", "Branch: 00000 (Head office)"},
                    {"No. F000001", "Date:"},
                    {QStringLiteral("For receipt #%1").arg(sale)},
                    {"Replaces abbreviated tax invoice No. 000001"},
                    {"Buyer: บริษัท ตัวอย่าง จำกัด"},
                    {"99/1 Bang Na-Trat Road, Samut Prakan 10540"},
                    {"Buyer's tax ID: 0115556789012", "Branch: 00001"},
                    {"Description", "Quantity", "Unit price", "Amount (THB)"},
                    {"ชาเขียว", "3", "20.00", "60.00"},
                    {"Jasmine rice 5 kg", "1", "185.00", "185.00"},
                    {"Subtotal", "245.00"},
                    {"Discount", "-5.00"},
                    {"Value before VAT", "224.30"},
                    {"VAT 7%", "15.70"},
                    {"Total", "240.00"}});

    // The same name again: the first file stays as it was, the second takes a name of its own.
    const QByteArray first = bytes_of(pdf);
    // Saving to the same name again leaves the first file alone and writes the second as
    // invoice-2.pdf.
    save_as(find<QPushButton>(detail, "a4_invoice_btn"), pdf);
    const QString second = folder.filePath(QStringLiteral("invoice-2.pdf"));
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("The document is saved:\n%1").arg(QDir::toNativeSeparators(second)));
    QCOMPARE(bytes_of(pdf), first);
    QVERIFY(has_line(pdf_lines(second), {"No. F000001"}));
    // Hidden files are listed too, so nothing else, not even a leftover, may be in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"invoice-2.pdf", "invoice.pdf"}));
    // One export row for each save, in order, each marked as a copy and naming its own file.
    QCOMPARE(shop.rows(QStringLiteral("SELECT detail FROM audit_log WHERE action = 'export' ORDER BY id")),
             QStringLiteral("tax invoice F000001 (copy) → invoice.pdf,tax invoice F000001 (copy) → invoice-2.pdf"));
    // Closes the detail dialog before the test ends.
    detail->accept();
}

void TestA4Documents::credit_note_saved_from_the_refunded_sale()
{
    TestShop shop(QStringLiteral("en"));
    registered_shop(shop);
    const std::int64_t sale = invoiced_sale(shop);
    NewRefund request;
    request.transaction_id = sale;
    // One tea back, from the sale's first refundable line.
    request.lines.push_back({shop.store().refunds().get_refundable(sale).lines.front().id, 1});
    request.reason = QStringLiteral("สินค้าชำรุด / damaged");
    const CompletedRefund done = Refunds(shop.store(), QDir(shop.root()))
                                     .refund(request, shop.store().settings().load(), shop.access().actor());
    // The sale had a full invoice, so the refund comes with a credit note.
    QVERIFY(done.credit_note);
    ReportsScreen page(shop.context());
    show_page(&page);
    TransactionDetailDialog* detail = open_detail(&page);
    QVERIFY(detail);
    // The button's name carries the refund's id, one button for each refund.
    auto* save = find<QPushButton>(detail, QStringLiteral("a4_credit_note_btn_%1").arg(done.refund.id));
    QCOMPARE(save->text(), QStringLiteral("Credit note CN000001 (A4 PDF)…"));

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("note.pdf"));
    save_as(save, pdf);
    // The note's figures are formatted the same way as the PDF's, so they match as printed.
    const CreditNoteRow& note = *done.credit_note;
    check_document(pdf,
                   {{"ใบลดหนี้ / CREDIT NOTE", "สำเนา / COPY"},
                    {"ร้านสมชาย"},
                    {"Tax ID: 0105551234567", "Branch: 00000 (Head office)"},
                    {"No. CN000001", "Date:"},
                    {"Corrects tax invoice No. F000001 of"},
                    {QStringLiteral("Refund #%1 of receipt #%2").arg(done.refund.id).arg(sale)},
                    {"Buyer: บริษัท ตัวอย่าง จำกัด"},
                    {"Buyer's tax ID: 0115556789012", "Branch: 00001"},
                    {"Original value", "224.30"},
                    {"Correct value", format_money(note.correct_value)},
                    {"Difference", format_money(note.difference)},
                    {"VAT 7%", format_money(note.vat)},
                    {"Reason: สินค้าชำรุด / damaged"},
                    {"Total credited", format_money(note.total())}});
    // One tea of 20.00 back, its share of the discount off: the note is for less than 20.00.
    QVERIFY(note.total() > 19.0 && note.total() < 20.0);
    QCOMPARE(shop.rows(QStringLiteral("SELECT detail FROM audit_log WHERE action = 'export'")),
             QStringLiteral("credit note CN000001 (copy) → note.pdf"));
    detail->accept();
}

void TestA4Documents::z_report_saved_from_its_tab()
{
    TestShop shop(QStringLiteral("en"));
    registered_shop(shop);
    // A float of 500, two sales of 40.00 and 20.00, and a close with an empty count.
    shop.store().shifts().open(500, shop.access().actor());
    const std::int64_t tea = shop.add(QStringLiteral("ชาเขียว"), 20.0, 50);
    shop.sell({{tea, 2}});
    shop.sell({{tea, 1}});
    shop.store().shifts().close(CashCount(), shop.access().actor());
    ReportsScreen page(shop.context());
    show_page(&page);
    auto* tabs = find<QTabWidget>(&page, "tabs");
    const int index = tabs->indexOf(find<QWidget>(&page, "z_reports_tab"));
    // The tab is chosen by clicking the tab bar in the middle of its tab, as a person would.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("z.pdf"));
    FileChooser::set_next_path(pdf);
    MessageBox::set_next_answer(MessageBox::Ok);
    // The row's action at 2 is the one that saves the Z report as a PDF.
    click_row_button(find<DataTableView>(&page, "z_reports_table"), 0, ZReportsModel::Actions, 2);
    QCOMPARE(MessageBox::last().text, QStringLiteral("The document is saved:\n%1").arg(QDir::toNativeSeparators(pdf)));
    // Expected cash is 500.00 + 60.00; with nothing counted, the difference is −560.00.
    check_document(pdf,
                   {{"Z REPORT #1", "สำเนา / COPY"},
                    {"ร้านสมชาย"},
                    {"Sales (2)", "60.00"},
                    {"Net sales", "60.00"},
                    {"Opening float", "500.00"},
                    {"Expected cash", "560.00"},
                    {"Counted cash", "0.00"},
                    {"Difference", "-560.00"}});
    QCOMPARE(shop.rows(QStringLiteral("SELECT detail FROM audit_log WHERE action = 'export'")),
             QStringLiteral("Z report #1 (copy) → z.pdf"));
}

void TestA4Documents::cashier_saves_the_invoice_copy_with_the_owner()
{
    TestShop shop(QStringLiteral("en"));
    registered_shop(shop);
    invoiced_sale(shop);
    // The owner's PIN is 1234 and the cashier's 5678; the cashier is the one signed in.
    const TestShop::Staff staff = shop.add_staff(QStringLiteral("1234"), QStringLiteral("5678"));
    shop.access().sign_in(staff.cashier, QStringLiteral("5678"));
    ReportsScreen page(shop.context());
    show_page(&page);
    TransactionDetailDialog* detail = open_detail(&page);
    QVERIFY(detail);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("invoice.pdf"));
    // The path is queued at once, but nothing is written while the PIN is being asked for.
    FileChooser::set_next_path(pdf);
    click(find<QPushButton>(detail, "a4_invoice_btn"));
    auto* prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    QVERIFY(!QFile::exists(pdf));
    // The saved box's answer is queued only now, with the prompt showing.
    MessageBox::set_next_answer(MessageBox::Ok);
    press_pin(prompt, QStringLiteral("1234"));
    // The prompt closes after the PIN is taken; QTRY waits for it.
    QTRY_VERIFY(!is_showing<ApprovalDialog>());
    QVERIFY(has_line(pdf_lines(pdf), {"No. F000001"}));
    // The export row is recorded under the cashier, with the owner as the one who approved it.
    QCOMPARE(
        shop.rows(QStringLiteral("SELECT u.name, o.name, a.detail FROM audit_log a JOIN users u ON u.id = a.user_id"
                                 " JOIN users o ON o.id = a.approved_by_id WHERE a.action = 'export'")),
        QStringLiteral("Nok|Malee|tax invoice F000001 (copy) → invoice.pdf"));
    detail->accept();
}

void TestA4Documents::folder_that_cannot_be_written_is_told_and_nothing_recorded()
{
    TestShop shop(QStringLiteral("en"));
    registered_shop(shop);
    invoiced_sale(shop);
    QTemporaryDir folder;
    ReadOnlyFolder read_only(folder.path());
    // Where the folder cannot be made unwritable, the test is skipped and not failed.
    if (!read_only.ok())
        QSKIP("the folder cannot be made unwritable here");
    ReportsScreen page(shop.context());
    show_page(&page);
    TransactionDetailDialog* detail = open_detail(&page);
    QVERIFY(detail);

    save_as(find<QPushButton>(detail, "a4_invoice_btn"), folder.filePath(QStringLiteral("invoice.pdf")));
    // A failed save says so, leaves the folder empty and records no export.
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("The document could not be saved.")),
             qPrintable(MessageBox::last().text));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'export'")).toInt(), 0);
    detail->accept();
}

KESTROVA_TEST_MAIN(TestA4Documents)
#include "test_a4_documents.moc"
