// The reports page's output tax tab as a person uses it: the month entered, the tab opened,
// a till picked, the report written to a CSV file and to an A4 PDF (read back with Poppler,
// as text and as a picture of its first page), and the texts following a language switch.

#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/pdf_text.h"
#include "support/tax_month.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"
#include "ui/reports/reports_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The person enters March 2026 as the range and clicks the tab's title in the tab bar.
void open_march(QWidget* page)
{
    // The range is entered before the tab is clicked, so the tab is first shown with March already
    // set. A QVERIFY or QCOMPARE failing in this helper returns only from the helper, and the
    // calling test goes on after the failure is logged.
    enter_date(find<QDateEdit>(page, "date_from"), QDate(2026, 3, 1));
    enter_date(find<QDateEdit>(page, "date_to"), QDate(2026, 3, 31));
    auto* tabs = find<QTabWidget>(page, "tabs");
    QVERIFY(tabs);
    // If the widget named output_tax_tab is not one of the tab widget's pages, indexOf gives -1
    // and the next check fails.
    const int index = tabs->indexOf(find<QWidget>(page, "output_tax_tab"));
    QVERIFY(index >= 0);
    // A tab that is hidden in the bar has no rectangle a person could click, so the click below
    // would miss it.
    QVERIFY(tabs->isTabVisible(index));
    // The click lands at the centre of the tab's rectangle in the bar, the path a mouse takes,
    // rather than calling setCurrentIndex.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    // This confirms that the click really switched to the output tax tab.
    QCOMPARE(tabs->currentIndex(), index);
}

// The table as read on the screen: each row's cells joined by " | ".
QStringList table_rows(const DataTableView* table)
{
    // Empty cells still add a separator. A row with three blank columns therefore reads "front |
    // |  |  | 2", and the expected strings in the tests must keep those runs of spaces.
    QStringList rows;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            cells << cell(table, row, column);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// The texts come from the model's horizontal header in the default display role, so they change
// when the model relabels on a language switch.
QStringList headers(const DataTableView* table)
{
    QStringList texts;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        texts << table->model()->headerData(column, Qt::Horizontal).toString();
    return texts;
}

// The person presses an export button and names the file; the box that says it is written is answered.
void export_to(QWidget* page, const char* button, const QString& path)
{
    // Both canned answers are set before the click, because the click is what asks for a path and
    // then shows the box reporting the result. Setting them afterwards would be too late.
    FileChooser::set_next_path(path);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(page, button));
}

// The buyer's name, tax ID and branch, joined the way table_rows joins cells, so the string fills
// three columns of an expected row.
const QString BUYER = QStringLiteral("บริษัท ตัวอย่าง จำกัด | 0115556789012 | 00001");

} // namespace

// Each slot below runs against a fresh TestShop. cleanup runs after every slot and puts back the
// shared state that a slot may have changed.
class TestOutputTaxPage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void a_month_picked_by_till_and_exported();
    void a_long_report_runs_over_pages();
    void a_cashier_exports_with_the_owner();
    void language_switch_relabels_the_tab();

private:
    // This is handed to KESTROVA_VERIFY_NO_BOXES_LEFT after each test function.
    UnexpectedBoxes _stray_boxes;
};

void TestOutputTaxPage::cleanup()
{
    // This clears any canned answer a test set but did not use, so it cannot answer a box in the
    // next test. The language goes back to Thai because language_switch_relabels_the_tab leaves it
    // on English.
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_stray_boxes);
    set_lang(QStringLiteral("th"));
}

void TestOutputTaxPage::a_month_picked_by_till_and_exported()
{
    // A shop in English, seeded by stock_tax_month with the March documents that every assertion
    // below counts on.
    TestShop shop(QStringLiteral("en"));
    stock_tax_month(shop);
    ReportsScreen page(shop.context());
    show_page(&page);
    open_march(&page);

    auto* view = find<DataTableView>(&page, "output_tax_table");
    auto* particulars = find<QLabel>(&page, "output_tax_particulars");
    auto* totals = find<QLabel>(&page, "output_tax_totals");
    // The shop's name and address appear exactly as stored, in Thai, while the captions follow the
    // English setting. The HTML label uses runs of &nbsp; between fields.
    QCOMPARE(particulars->text(),
             QStringLiteral("<b>ร้านสมชาย</b><br>12 ถนนสุขุมวิท กรุงเทพฯ 10110<br>"
                            "Tax ID: 0105551234567&nbsp;&nbsp;&nbsp; Branch: 00000<br>"
                            "Period: 01/03/2026 to 31/03/2026&nbsp;&nbsp;&nbsp; Till: All tills"));
    // All tills give 9 rows. The front till alone gives 5 rows further down.
    QCOMPARE(view->model()->rowCount(), 9);
    // VAT is 7% of the value before VAT here: 300.00 × 0.07 = 21.00.
    QCOMPARE(totals->text(), QStringLiteral("Total:   Value before VAT ฿ 300.00   VAT ฿ 21.00"));

    // Picking a till filters the table, the particulars label and the totals label together.
    choose(find<QComboBox>(&page, "output_tax_till"), QStringLiteral("front"));
    // The full tax invoice row leaves the count column blank on screen. Refunds carry negative
    // value and VAT.
    QCOMPARE(table_rows(view),
             (QStringList{"02/03/2026 | F000001 | Full tax invoice | front | " + BUYER + " |  | ฿60.00 | ฿4.20",
                          "02/03/2026 | 000002–000004 | Abbreviated tax invoices | front |  |  |  | 2 | ฿60.00 | ฿4.20",
                          "05/03/2026 | 000007 | Abbreviated tax invoices | front |  |  |  | 1 | ฿40.00 | ฿2.80",
                          "08/03/2026 |  | Sales without a tax invoice | front |  |  |  | 1 | ฿20.00 | ฿1.40",
                          "10/03/2026 |  | Refunds | front |  |  |  | 1 | ฿-20.00 | ฿-1.40"}));
    QVERIFY(particulars->text().endsWith(QStringLiteral("Till: front")));
    // The front rows add up to 60 + 60 + 40 + 20 − 20 = 160.00, and their VAT to 4.20 + 4.20 +
    // 2.80 + 1.40 − 1.40 = 11.20.
    QCOMPARE(totals->text(), QStringLiteral("Total:   Value before VAT ฿ 160.00   VAT ฿ 11.20"));

    // The folder and every file exported into it are removed when `folder` goes out of scope at
    // the end of the test.
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("front.csv"));
    export_to(&page, "output_tax_export_csv", csv);
    // The CSV format differs from the screen: ISO dates, kind before document number, plain
    // numbers without ฿, and a count of 1 for the full tax invoice where the screen shows none.
    QCOMPARE(csv_file_lines(csv),
             (QStringList{"date,till,kind,document,buyer,buyer_tax_id,buyer_branch,count,value_before_vat,vat",
                          "2026-03-02,front,Full tax invoice,F000001,บริษัท ตัวอย่าง จำกัด,0115556789012,00001,1,60.00,4.20",
                          "2026-03-02,front,Abbreviated tax invoices,000002–000004,,,,2,60.00,4.20",
                          "2026-03-05,front,Abbreviated tax invoices,000007,,,,1,40.00,2.80",
                          "2026-03-08,front,Sales without a tax invoice,,,,,1,20.00,1.40",
                          "2026-03-10,front,Refunds,,,,,1,-20.00,-1.40"}));
    // The path is shown with native separators, so the expected text matches on Windows as well.
    QCOMPARE(MessageBox::last().text, QStringLiteral("Rows written: 5\n%1").arg(QDir::toNativeSeparators(csv)));

    // The whole shop's month on paper.
    choose(find<QComboBox>(&page, "output_tax_till"), QStringLiteral("All tills"));
    // Switching back to All tills restores all 9 rows before the PDF is made, so the PDF covers
    // both tills.
    QCOMPARE(view->model()->rowCount(), 9);
    const QString pdf = folder.filePath(QStringLiteral("march.pdf"));
    export_to(&page, "output_tax_export_pdf", pdf);
    QCOMPARE(MessageBox::last().text, QStringLiteral("Pages written: 1\n%1").arg(QDir::toNativeSeparators(pdf)));
    // The PDF is read back as lines of text.
    const QStringList text = pdf_lines(pdf);
    // Each expected line goes through without_marks before the lookup. On paper the &nbsp; runs
    // become single spaces. On a failure the message prints the whole extracted text.
    for (const QString& expected : QStringList{"Output tax report", "ร้านสมชาย", "12 ถนนสุขุมวิท กรุงเทพฯ 10110",
                                               "Tax ID: 0105551234567 Branch: 00000",
                                               "Period: 01/03/2026 to 31/03/2026 Till: All tills", "Page 1 of 1"})
        QVERIFY2(text.contains(without_marks(expected)),
                 qPrintable(expected + QStringLiteral(" in\n") + text.join('\n')));
    // Each document's row with its figures, and the totals, as the page shows them.
    const QStringList rows[] = {
        {"02/03/2026", "000005", "back", "1", "100.00", "7.00"},
        {"02/03/2026", "F000001", "front", "0115556789012", "00001", "60.00", "4.20"},
        {"02/03/2026", "000002–000004", "front", "2", "60.00", "4.20"},
        {"05/03/2026", "F000002", "back", "0115556789012", "80.00", "5.60"},
        {"10/03/2026", "CN000001", "Credit note for F000002", "back", "-20.00", "-1.40"},
        {"12/03/2026", "Returns without a receipt", "back", "-20.00", "-1.40"},
        {"Total", "300.00", "21.00"},
    };
    // has_line checks the fragments of each row. The set includes rows from the back till, which
    // the CSV above did not contain.
    for (const QStringList& row : rows) {
        QVERIFY2(has_line(text, row), qPrintable(row.join(' ') + QStringLiteral(" in\n") + text.join('\n')));
    }
    // The first page, drawn: not a blank sheet.
    const QImage picture = first_page(pdf);
    // An empty image would mean the first page could not be drawn.
    QVERIFY(!picture.isNull());
    // The page must be wider than it is tall, which means a landscape sheet.
    QVERIFY2(picture.width() > picture.height(), "the table is on a sheet turned sideways");
    // The figure returned by inked must exceed 0.01, so a page that is drawn but blank fails.
    QVERIFY2(inked(picture) > 0.01, qPrintable(QString::number(inked(picture))));

    // Both exports are logged in order. Each entry names only the file, not its folder. The CSV
    // entry counts rows and the PDF entry counts pages.
    QCOMPARE(shop.rows(QStringLiteral("SELECT detail FROM audit_log WHERE action = 'export' ORDER BY id")),
             QStringLiteral("output tax 2026-03-01 to 2026-03-31: 5 rows → front.csv,"
                            "output tax 2026-03-01 to 2026-03-31: 1 pages → march.pdf"));
}

// Seventy-five days of sales made while the invoice mode was off, a line each: the PDF takes
// several pages, every one headed by the columns and numbered, no line lost or printed twice
// at a page's end, and the totals once, at the end.
void TestOutputTaxPage::a_long_report_runs_over_pages()
{
    // The report needs a store name and tax switched on.
    TestShop shop(QStringLiteral("en"));
    shop.set("store_name", "Corner Shop");
    shop.set("tax_enabled", "1");
    // Tea costs 20.0 with 100 in stock, enough for the 75 one-piece sales below.
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20.0, 100);
    const QDate first(2026, 1, 1);
    // One sale a day, each with 1.40 as the last argument. Over 75 days that gives totals of 75 ×
    // 20 = 1,500.00 and 75 × 1.40 = 105.00.
    for (int day = 0; day < 75; ++day)
        shop.sale_at(first.addDays(day).toString(Qt::ISODate) + " 10:00:00", {{tea, 1}}, PaymentType::Cash, 0.0, 1.40);
    ReportsScreen page(shop.context());
    show_page(&page);
    enter_date(find<QDateEdit>(&page, "date_from"), first);
    // first.addDays(74) is 16/03/2026, the 75th day, so every sale falls inside the range.
    enter_date(find<QDateEdit>(&page, "date_to"), first.addDays(74));
    auto* tabs = find<QTabWidget>(&page, "tabs");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                      tabs->tabBar()->tabRect(tabs->indexOf(find<QWidget>(&page, "output_tax_tab"))).center());
    // One row per day.
    QCOMPARE(find<DataTableView>(&page, "output_tax_table")->model()->rowCount(), 75);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("quarter.pdf"));
    export_to(&page, "output_tax_export_pdf", pdf);
    // pdftotext with -layout writes to stdout ("-"). Pages are separated by form feeds, and
    // SkipEmptyParts drops the empty piece after the last one.
    const QStringList pages
        = run_poppler(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Fewer than two pages would mean the report never ran over a page end.
    QVERIFY2(pages.size() >= 2, qPrintable(pages.join("\n----\n")));
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("Pages written: %1\n%2").arg(pages.size()).arg(QDir::toNativeSeparators(pdf)));
    QStringList dates;
    for (int number = 1; number <= pages.size(); ++number) {
        // simplified collapses the spacing from the layout, so each line can be matched with
        // single spaces.
        QStringList lines = pages[number - 1].split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = line.simplified();
        QVERIFY2(has_line(lines, {"Date", "Document No.", "Document", "Till", "Buyer", "Value before VAT", "VAT"}),
                 qPrintable(QString::number(number)));
        QVERIFY(lines.contains(QStringLiteral("Page %1 of %2").arg(number).arg(pages.size())));
        // The store name must appear on page 1 only.
        QCOMPARE(lines.contains(QStringLiteral("Corner Shop")), number == 1);
        // The totals line must appear on the last page only.
        QCOMPARE(has_line(lines, {"Total", "1,500.00", "105.00"}), number == pages.size());
        // The first space-separated field of each sales line is its date.
        for (const QString& line : lines)
            if (line.contains(QStringLiteral("Sales without a tax invoice")))
                dates << line.section(QLatin1Char(' '), 0, 0);
    }
    QStringList every_day;
    for (int day = 0; day < 75; ++day)
        every_day << first.addDays(day).toString(QStringLiteral("dd/MM/yyyy"));
    // Matching every day in order catches a line that is lost or printed twice at a page end.
    QCOMPARE(dates, every_day);
}

void TestOutputTaxPage::a_cashier_exports_with_the_owner()
{
    TestShop shop(QStringLiteral("en"));
    stock_tax_month(shop);
    // The first PIN is the one later pressed as the owner's, and the second is the cashier's, used
    // to sign in just below.
    const TestShop::Staff staff = shop.add_staff(QStringLiteral("1234"), QStringLiteral("5678"));
    shop.access().sign_in(staff.cashier, QStringLiteral("5678"));
    ReportsScreen page(shop.context());
    show_page(&page);
    open_march(&page);

    // The shop's tax figures leave it only with the owner's PIN.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("march.pdf"));
    // Only the path is canned here. The result box's answer is set once the prompt is up.
    FileChooser::set_next_path(pdf);
    click(find<QPushButton>(&page, "output_tax_export_pdf"));
    auto* prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    // Nothing is written while the prompt is waiting, so the approval comes before the file.
    QVERIFY(!QFile::exists(pdf));
    MessageBox::set_next_answer(MessageBox::Ok);
    press_pin(prompt, QStringLiteral("1234"));
    // QTRY_VERIFY polls, because the prompt closes only after the event loop has run.
    QTRY_VERIFY(!is_showing<ApprovalDialog>());
    QVERIFY(QFile::exists(pdf));
    // Both joins must match. The entry must therefore carry the cashier who exported as user_id
    // and the approving owner as approved_by_id.
    QCOMPARE(
        shop.rows(QStringLiteral("SELECT u.name, o.name, a.detail FROM audit_log a JOIN users u ON u.id = a.user_id"
                                 " JOIN users o ON o.id = a.approved_by_id WHERE a.action = 'export'")),
        QStringLiteral("Nok|Malee|output tax 2026-03-01 to 2026-03-31: 1 pages → march.pdf"));
}

void TestOutputTaxPage::language_switch_relabels_the_tab()
{
    TestShop shop(QStringLiteral("th"));
    // The app language is set to Thai as well as the shop's, so the tab starts out in Thai.
    set_lang(QStringLiteral("th"));
    stock_tax_month(shop);
    ReportsScreen page(shop.context());
    show_page(&page);
    open_march(&page);
    auto* tabs = find<QTabWidget>(&page, "tabs");
    auto* view = find<DataTableView>(&page, "output_tax_table");
    auto* till = find<QComboBox>(&page, "output_tax_till");
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("📑 รายงานภาษีขาย"));
    QCOMPARE(headers(view),
             (QStringList{"วันที่", "เลขที่เอกสาร", "เอกสาร", "เครื่องขาย", "ชื่อผู้ซื้อ", "เลขประจำตัวผู้เสียภาษีผู้ซื้อ", "สาขา", "จำนวน",
                          "มูลค่าก่อน VAT", "ภาษีมูลค่าเพิ่ม"}));
    // With all tills shown, the credit note is in row 6.
    QCOMPARE(cell(view, 6, 2), QStringLiteral("ใบลดหนี้ของ F000002"));
    QCOMPARE(till->currentText(), QStringLiteral("ทุกเครื่องขาย"));
    // The back till is chosen before the switch, to check that the choice survives relabelling.
    choose(till, QStringLiteral("back"));

    set_lang(QStringLiteral("en"));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("📑 Output tax"));
    // The chosen till keeps its text, while item 0, the all-tills entry, is relabelled.
    QCOMPARE(till->currentText(), QStringLiteral("back"));
    QCOMPARE(till->itemText(0), QStringLiteral("All tills"));
    QCOMPARE(headers(view).first(), QStringLiteral("Date"));
    // With only the back till shown, the same credit note is in row 2.
    QCOMPARE(cell(view, 2, 2), QStringLiteral("Credit note for F000002"));
    QCOMPARE(find<QPushButton>(&page, "output_tax_export_pdf")->text(), QStringLiteral("Export PDF"));
    // The back till's rows add up to 100 + 80 − 20 − 20 = 140.00, and their VAT to 7.00 + 5.60 −
    // 1.40 − 1.40 = 9.80. That is the all-tills total minus the front till's.
    QCOMPARE(find<QLabel>(&page, "output_tax_totals")->text(),
             QStringLiteral("Total:   Value before VAT ฿ 140.00   VAT ฿ 9.80"));
}

KESTROVA_TEST_MAIN(TestOutputTaxPage)
#include "test_output_tax_page.moc"
