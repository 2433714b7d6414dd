#include "core/sale/barcode_scanner_input.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace kestrova;

namespace {

// Plays a script of key presses on a scanner whose clock the test moves by hand.
// Tokens are "<ms>:<key>", the key being one character or <Enter>, <Return>, <Shift>,
// <Space>. The scanner's timer is played by the script too: it fires 100 ms after
// the last key unless a key comes first (a key at the very moment it is due wins).
// Returns what was emitted, as "code@ms".
QStringList play(const QString& script)
{
    double now_ms = 0.0;
    BarcodeScannerInput scanner(nullptr, [&now_ms] { return now_ms / 1000.0; });
    QStringList emitted;
    QObject::connect(&scanner, &BarcodeScannerInput::barcode_scanned,
                     [&](const QString& code) { emitted << QStringLiteral("%1@%2").arg(code).arg(now_ms); });

    std::optional<double> timer_due;
    const auto run_timer_until = [&](double until_ms) {
        if (timer_due && *timer_due < until_ms) {
            now_ms = *timer_due;
            timer_due.reset();
            scanner._flush();
        }
    };
    for (const QString& token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype colon = token.indexOf(QLatin1Char(':'));
        const double at = token.left(colon).toDouble();
        const QString name = token.mid(colon + 1);
        QString text = name;
        int key = name.isEmpty() ? 0 : name.at(0).toUpper().unicode();
        if (name == QLatin1String("<Enter>")) {
            text.clear();
            key = Qt::Key_Enter;
        } else if (name == QLatin1String("<Return>")) {
            text = QStringLiteral("\r");
            key = Qt::Key_Return;
        } else if (name == QLatin1String("<Shift>")) {
            text.clear();
            key = Qt::Key_Shift;
        } else if (name == QLatin1String("<Space>")) {
            text = QStringLiteral(" ");
            key = Qt::Key_Space;
        }
        run_timer_until(at);
        now_ms = at;
        scanner.key_pressed(text, key);
        if (key != Qt::Key_Enter && key != Qt::Key_Return)
            timer_due = at + BarcodeScannerInput::TIMEOUT_MS;
    }
    run_timer_until(1e12);
    return emitted;
}

} // namespace

class TestBarcode : public QObject {
    Q_OBJECT
private slots:
    void scripted_timing_data();
    void scripted_timing();
    void late_key_starts_a_new_code_even_before_the_timer_runs();
    void real_timer_flushes_100_ms_after_the_last_key();
    void enter_leaves_the_timer_to_flush_nothing();
};

void TestBarcode::scripted_timing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("emitted");
    const QString scan = QStringLiteral("1000:8 1010:8 1020:5 1030:0 1040:1 1050:2 1060:3");
    QTest::newRow("scan ended by Enter") << scan + " 1070:<Enter>" << QStringList{"8850123@1070"};
    QTest::newRow("scan ended by Return") << scan + " 1070:<Return>" << QStringList{"8850123@1070"};
    QTest::newRow("scan ended by silence") << scan << QStringList{"8850123@1160"};
    QTest::newRow("Enter after the timer adds nothing") << scan + " 1210:<Enter>" << QStringList{"8850123@1160"};
    QTest::newRow("two keys, silence, three keys") << "1000:1 1010:2 1210:3 1220:4 1230:5" << QStringList{"345@1330"};
    QTest::newRow("human typing 150 ms apart") << "1000:a 1150:b 1300:c 1450:d 1600:<Enter>" << QStringList{};
    QTest::newRow("Enter with an empty buffer") << "1000:<Enter> 1010:<Enter>" << QStringList{};
    QTest::newRow("blanks around two characters")
        << "1000:<Space> 1010:1 1020:2 1030:<Space> 1040:<Enter>" << QStringList{};
    QTest::newRow("blanks around three characters")
        << "1000:<Space> 1010:1 1020:2 1030:3 1040:<Space> 1050:<Enter>" << QStringList{"123@1050"};
    QTest::newRow("blank inside is kept") << "1000:1 1010:<Space> 1020:2 1030:3" << QStringList{"1 23@1130"};
    // Without the Shift the 100 ms between 1 and 2 (just over 0.1 s as doubles) would split them.
    QTest::newRow("Shift between keys keeps one code")
        << "1000:1 1050:<Shift> 1100:2 1150:3 1160:<Enter>" << QStringList{"123@1160"};
    QTest::newRow("gap of exactly 0.1 s does not split") << "100:1 100:2 200:3 210:<Enter>" << QStringList{"123@210"};
    QTest::newRow("two scans back to back")
        << "1000:A 1010:B 1020:C 1030:<Enter> 1040:X 1050:Y 1060:Z 1070:<Enter>" << QStringList{"ABC@1030", "XYZ@1070"};
    QTest::newRow("shortest code") << "1000:4 1010:2 1020:<Enter> 1030:4 1040:2 1050:0" << QStringList{"420@1150"};
    QTest::newRow("Thai characters") << "1000:ก 1010:ข 1020:ค 1030:<Enter>" << QStringList{"กขค@1030"};
}

void TestBarcode::scripted_timing()
{
    QFETCH(QString, script);
    QFETCH(QStringList, emitted);
    QCOMPARE(play(script), emitted);
}

void TestBarcode::late_key_starts_a_new_code_even_before_the_timer_runs()
{
    // A busy event loop can deliver keys before the timer gets its turn; the clock decides.
    double now = 5.0;
    BarcodeScannerInput scanner(nullptr, [&now] { return now; });
    QSignalSpy spy(&scanner, &BarcodeScannerInput::barcode_scanned);
    scanner.key_pressed(QStringLiteral("1"), Qt::Key_1);
    now = 5.05;
    scanner.key_pressed(QStringLiteral("2"), Qt::Key_2);
    now = 5.3;
    scanner.key_pressed(QStringLiteral("3"), Qt::Key_3);
    now = 5.31;
    scanner.key_pressed(QStringLiteral("4"), Qt::Key_4);
    scanner.key_pressed(QString(), Qt::Key_Enter);
    QCOMPARE(spy.count(), 0); // "34" alone is too short
    scanner.key_pressed(QStringLiteral("5"), Qt::Key_5);
    QCOMPARE(spy.count(), 0);
}

void TestBarcode::real_timer_flushes_100_ms_after_the_last_key()
{
    BarcodeScannerInput scanner;
    QSignalSpy spy(&scanner, &BarcodeScannerInput::barcode_scanned);
    for (const QChar c : QStringLiteral("8850123"))
        scanner.key_pressed(QString(c), c.unicode());
    QElapsedTimer since_last_key;
    since_last_key.start();
    // From above: a busy machine may deliver the timeout late, so the wall clock cannot
    // bound it; the timer's own settings can. One shot, 100 ms, never coarsened.
    auto* timer = scanner.findChild<QTimer*>(QStringLiteral("flush_timer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QCOMPARE(timer->interval(), 100);
    QVERIFY(spy.wait(2000));
    // From below, in real time. The clock here starts after the last key, so it reads a
    // little under the real delay.
    QVERIFY2(since_last_key.elapsed() >= 90, qPrintable(QString::number(since_last_key.elapsed())));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("8850123"));
    QVERIFY(!timer->isActive());
    QVERIFY(!spy.wait(300));
    QCOMPARE(spy.count(), 1);
}

void TestBarcode::enter_leaves_the_timer_to_flush_nothing()
{
    QObject owner;
    auto* scanner = new BarcodeScannerInput(&owner);
    QCOMPARE(scanner->parent(), &owner);
    QSignalSpy spy(scanner, &BarcodeScannerInput::barcode_scanned);
    for (const QChar c : QStringLiteral("ABC-123"))
        scanner->key_pressed(QString(c), c.unicode());
    scanner->key_pressed(QString(), Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("ABC-123"));
    QVERIFY(!spy.wait(300));
    QCOMPARE(spy.count(), 1);
}

KESTROVA_TEST_MAIN(TestBarcode)
#include "test_barcode.moc"
