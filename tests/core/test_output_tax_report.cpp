// The output tax report of a month: every full tax invoice and credit note on its own line,
// the rest summed per day and till, each figure worked by hand, the totals the books' own,
// and one till's report holding that till's lines alone.

#include "core/books/books.h"
#include "core/books/output_tax_report.h"
#include "core/money.h"
#include "support/tax_month.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QDate MARCH_FIRST(2026, 3, 1);
const QDate MARCH_LAST(2026, 3, 31);

QString kind_name(OutputTaxKind kind)
{
    switch (kind) {
    case OutputTaxKind::FullInvoice:
        return QStringLiteral("full");
    case OutputTaxKind::AbbreviatedInvoices:
        return QStringLiteral("abb");
    case OutputTaxKind::UninvoicedSales:
        return QStringLiteral("none");
    case OutputTaxKind::CreditNote:
        return QStringLiteral("cn");
    case OutputTaxKind::Refunds:
        return QStringLiteral("refunds");
    case OutputTaxKind::Returns:
        return QStringLiteral("returns");
    }
    return QStringLiteral("?");
}

QStringList lines_of(const OutputTaxReport& report)
{
    QStringList lines;
    for (const OutputTaxLine& line : report.lines)
        lines << QStringList{line.date.toString(Qt::ISODate),
                             line.till,
                             kind_name(line.kind),
                             line.document,
                             line.corrects,
                             line.buyer_name,
                             line.buyer_tax_id,
                             line.buyer_branch,
                             QString::number(line.count),
                             format_2f(line.value),
                             format_2f(line.vat)}
                     .join(QLatin1Char('|'));
    return lines;
}

const QString BUYER = QStringLiteral("บริษัท ตัวอย่าง จำกัด|0115556789012|00001");

// The month's lines as worked by hand from the sales in support/tax_month.cpp.
const QStringList FRONT = {
    "2026-03-02|front|full|F000001||" + BUYER + "|1|60.00|4.20",
    "2026-03-02|front|abb|000002–000004|||||2|60.00|4.20",
    "2026-03-05|front|abb|000007|||||1|40.00|2.80",
    "2026-03-08|front|none||||||1|20.00|1.40",
    "2026-03-10|front|refunds||||||1|-20.00|-1.40",
};
const QStringList BACK = {
    "2026-03-02|back|abb|000005|||||1|100.00|7.00",
    "2026-03-05|back|full|F000002||" + BUYER + "|1|80.00|5.60",
    "2026-03-10|back|cn|CN000001|F000002|" + BUYER + "|1|-20.00|-1.40",
    "2026-03-12|back|returns||||||1|-20.00|-1.40",
};

} // namespace

class TestOutputTaxReport : public QObject {
    Q_OBJECT
private slots:
    void a_month_line_by_line_data() { add_engine_column(); }
    void a_month_line_by_line();
    void one_day_holds_only_its_own_data() { add_engine_column(); }
    void one_day_holds_only_its_own();
};

void TestOutputTaxReport::a_month_line_by_line()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    stock_tax_month(shop);

    const OutputTaxReport all = OutputTaxReport::read(shop.store(), MARCH_FIRST, MARCH_LAST, std::nullopt);
    // By day, then till ("back" before "front"), then kind.
    QCOMPARE(lines_of(all),
             (QStringList{BACK[0], FRONT[0], FRONT[1], BACK[1], FRONT[2], FRONT[3], BACK[2], FRONT[4], BACK[3]}));
    QCOMPARE(format_2f(all.value), QStringLiteral("300.00"));
    QCOMPARE(format_2f(all.vat), QStringLiteral("21.00"));
    // What the accountant files is what the books say, to the satang.
    const BooksReport books = BooksReport::read(shop.store(), MARCH_FIRST, MARCH_LAST);
    QCOMPARE(all.value, round_to(books.totals.revenue, 2));
    QCOMPARE(all.vat, round_to(books.totals.vat, 2));

    QCOMPARE(OutputTaxReport::tills(shop.store(), MARCH_FIRST, MARCH_LAST), (QStringList{"back", "front"}));
    const OutputTaxReport front = OutputTaxReport::read(shop.store(), MARCH_FIRST, MARCH_LAST, QStringLiteral("front"));
    QCOMPARE(lines_of(front), FRONT);
    QCOMPARE(format_2f(front.value), QStringLiteral("160.00"));
    QCOMPARE(format_2f(front.vat), QStringLiteral("11.20"));
    const OutputTaxReport back = OutputTaxReport::read(shop.store(), MARCH_FIRST, MARCH_LAST, QStringLiteral("back"));
    QCOMPARE(lines_of(back), BACK);
    QCOMPARE(format_2f(back.value), QStringLiteral("140.00"));
    QCOMPARE(format_2f(back.vat), QStringLiteral("9.80"));
}

// The edges of a range are whole days: 23:59:59 of the day before and 00:00:00 of the day
// after stay out, and a refund counts on its own day, not its sale's.
void TestOutputTaxReport::one_day_holds_only_its_own()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    stock_tax_month(shop);

    const OutputTaxReport feb
        = OutputTaxReport::read(shop.store(), QDate(2026, 2, 28), QDate(2026, 2, 28), std::nullopt);
    QCOMPARE(lines_of(feb), QStringList{"2026-02-28|front|abb|000001|||||1|20.00|1.40"});
    const OutputTaxReport april
        = OutputTaxReport::read(shop.store(), QDate(2026, 4, 1), QDate(2026, 4, 1), std::nullopt);
    QCOMPARE(lines_of(april), QStringList{"2026-04-01|front|abb|000008|||||1|20.00|1.40"});
    const OutputTaxReport tenth
        = OutputTaxReport::read(shop.store(), QDate(2026, 3, 10), QDate(2026, 3, 10), std::nullopt);
    QCOMPARE(lines_of(tenth), (QStringList{BACK[2], FRONT[4]}));
    QCOMPARE(format_2f(tenth.value), QStringLiteral("-40.00"));
    const OutputTaxReport quiet
        = OutputTaxReport::read(shop.store(), QDate(2026, 3, 20), QDate(2026, 3, 25), std::nullopt);
    QVERIFY(quiet.lines.empty());
    QCOMPARE(quiet.vat, 0.0);
    QVERIFY(OutputTaxReport::tills(shop.store(), QDate(2026, 3, 20), QDate(2026, 3, 25)).isEmpty());
}

KESTROVA_TEST_MAIN(TestOutputTaxReport)
#include "test_output_tax_report.moc"
