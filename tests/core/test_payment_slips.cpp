// The customer's transfer slip: read from its mini-QR (or told apart from any other code,
// or from a slip that is damaged), named by its bank in both languages, and stored with
// its PromptPay sale. A slip pays for one sale only, in the whole store: shown again, at
// this till or another, even at the same moment, the second sale is refused whole with
// the number of the first.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/sale/promptpay.h"
#include "core/sale/promptpay_slip.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/payment_slips.h"
#include "core/store/postgres_database.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "support/slip_code.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace kestrova;
using namespace kestrova::testing;

// Registering SlipProblem as a metatype lets it serve as a QTest data column and be read back with
// QFETCH in slip_is_read_or_told_apart.
Q_DECLARE_METATYPE(kestrova::SlipProblem)

namespace {

// Most cases key on this one reference. The used-slip case depends on the same reference under
// bank 004 and bank 014 counting as one transfer.
const QString REFERENCE = QStringLiteral("015349103812ATF07742");

// A PromptPay sale of `quantity` of `product`, paid exactly, with `slip` if any, by `store`'s till.
CompletedSale sell_by_promptpay(Store& store, Checkout& checkout, std::int64_t product, std::int64_t quantity,
                                const std::optional<PromptPaySlip>& slip, PaymentType payment = PaymentType::PromptPay,
                                const Actor& actor = Actor{})
{
    // The helper builds a one-line cart. It then has the till's Checkout complete it with received
    // equal to the computed total, so no change is due and the only things that can fail are the
    // slip, the payment type or the actor.
    Cart cart;
    // The result of get_product_by_id is dereferenced directly, so `product` must be the id of an
    // existing product.
    cart.add(*store.catalogue().get_product_by_id(product));
    // Index 0 is the line just added, because the cart starts empty.
    cart.set_quantity(0, quantity);
    // Settings are loaded on every call, so a case's earlier shop.set (tax on, tax invoices)
    // shapes both the amounts and the completed sale.
    const ShopSettings settings = store.settings().load();
    const SaleAmounts amounts = SaleAmounts::of(cart, settings);
    // The slip is passed through as given, std::nullopt included. `payment` can be overridden so a
    // slip can be offered with a cash sale.
    return checkout.complete(cart, amounts, payment, amounts.total, settings, actor, slip);
}

// The slip is built by encoding a code with slip_code and reading it back through read_slip, the
// same path as a scan. Callers must give a three-digit bank and a reference without blanks,
// because `.slip` is dereferenced without a check.
PromptPaySlip slip_of(const QString& bank, const QString& reference)
{
    return *read_slip(slip_code(bank, reference)).slip;
}

// The other till: its own store (and connection) on the shop's database on the server.
std::unique_ptr<Store> other_till(TestShop& shop, const QString& name)
{
    // The till gets a second Store on the shop's server database, opened under its own config
    // name, so it talks over a separate connection. The cross-till cases rely on this to have two
    // sessions contend.
    auto store = Store::open_postgres(shop.server_database().config(name));
    // The name is set so that rows this store writes, and slips it records, carry "Till 2" rather
    // than the shop's own till name.
    store->set_till_name(name);
    return store;
}

} // namespace

// The parsing and naming cases need no store. The three slots whose _data adds an engine column
// run once per engine and skip when that engine's server is absent. The last two always need
// PostgreSQL, because they need two live connections to one database.
class TestPaymentSlips : public QObject {
    Q_OBJECT

private slots:
    void slip_is_read_or_told_apart_data();
    void slip_is_read_or_told_apart();
    void any_scan_is_safe_to_read();
    void bank_is_named_in_each_language_data();
    void bank_is_named_in_each_language();

    // add_engine_column supplies the `engine` column that the matching test fetches and hands to
    // KESTROVA_SKIP_WITHOUT_SERVER and TestShop.
    void slip_is_stored_with_its_sale_data() { add_engine_column(); }
    void slip_is_stored_with_its_sale();
    void used_slip_refuses_the_whole_sale_data() { add_engine_column(); }
    void used_slip_refuses_the_whole_sale();
    void sale_that_fails_stores_no_slip_data() { add_engine_column(); }
    void sale_that_fails_stores_no_slip();
    void slip_used_at_another_till_is_refused();
    void two_tills_storing_one_slip_at_once_store_it_once();
};

void TestPaymentSlips::slip_is_read_or_told_apart_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<SlipProblem>("problem");
    // When a row expects no slip, bank and reference are left empty and are never compared,
    // because the runner only checks them when a slip is read.
    QTest::addColumn<bool>("damaged"); // says it is a slip, and is not a sound one
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("reference");

    // This well-formed Kasikornbank code is the base for the mutated rows below: lower-case check
    // value, misread character, wrong checksum, truncation, and a Thai or control character.
    const QString kbank = slip_code("004", REFERENCE);
    QTest::newRow("Kasikornbank") << kbank << SlipProblem::None << false << "004" << REFERENCE;
    QTest::newRow("Siam Commercial Bank") << slip_code("014", "2024121612345678") << SlipProblem::None << false << "014"
                                          << "2024121612345678";
    QString lower_case = kbank;
    // The last four characters, where the check value sits, are rewritten in lower case. The row
    // expects the slip still to read, so letters in the check value are accepted in either case.
    lower_case.replace(lower_case.size() - 4, 4, lower_case.right(4).toLower());
    QTest::newRow("check digits in small letters") << lower_case << SlipProblem::None << false << "004" << REFERENCE;
    // A bank code the shop has no name for still reads as a sound slip. Only its display falls
    // back to the code itself, as bank_is_named_in_each_language shows.
    QTest::newRow("bank the shop does not know") << slip_code("099", "A1") << SlipProblem::None << false << "099"
                                                 << "A1";
    // The template nests three objects inside tag 00: kind 000001, bank under 01 and reference
    // under 02. The rows below drop or alter parts of it to reach each SlipProblem.
    const QString header = _tlv("00", "000001") + _tlv("01", "002") + _tlv("02", REFERENCE);
    // An extra object (tag 62) between the country and the checksum is skipped, and the bank is
    // still read from tag 01 as 002.
    QTest::newRow("another data object before the checksum")
        << with_checksum(_tlv("00", header) + _tlv("51", "TH") + _tlv("62", "extra")) << SlipProblem::None << false
        << "002" << REFERENCE;

    // A scanner that misread one character, and a forged reference on an old checksum.
    QString misread = kbank;
    // Whatever character sits at index 20 is swapped for a different digit: 7 becomes 8, anything
    // else becomes 7. The change is therefore certain, and the checksum must then disagree.
    misread[20] = misread[20] == QLatin1Char('7') ? QLatin1Char('8') : QLatin1Char('7');
    QTest::newRow("a character misread") << misread << SlipProblem::WrongChecksum << true << ""
                                         << "";
    QString wrong = kbank;
    wrong.chop(4);
    // The true check value is chopped and replaced with 0000, or with 0001 when the true value
    // happens to be 0000. The appended value is therefore wrong in every case.
    wrong += _crc16_ccitt(wrong) == QLatin1String("0000") ? QStringLiteral("0001") : QStringLiteral("0000");
    QTest::newRow("wrong check digits") << wrong << SlipProblem::WrongChecksum << true << ""
                                        << "";
    const QString body = _tlv("00", header) + _tlv("51", "TH");
    QTest::newRow("no checksum") << body << SlipProblem::NoChecksum << true << ""
                                 << "";
    // A checksum followed by another object counts as having no checksum: it must be the last
    // object to count.
    QTest::newRow("checksum not last") << with_checksum(body) + _tlv("62", "x") << SlipProblem::NoChecksum << true << ""
                                       << "";
    // A checksum object three characters long is reported as missing, not as wrong.
    QTest::newRow("checksum three long") << body + QStringLiteral("9103ABC") << SlipProblem::NoChecksum << true << ""
                                         << "";
    // The bank must be exactly three digits. Two digits, a letter, or no tag 01 at all each give
    // BadBank, and `damaged` is true because the code still declares itself a slip.
    QTest::newRow("bank of two digits") << slip_code("04", REFERENCE) << SlipProblem::BadBank << true << ""
                                        << "";
    QTest::newRow("bank not digits") << slip_code("0A4", REFERENCE) << SlipProblem::BadBank << true << ""
                                     << "";
    QTest::newRow("no bank") << with_checksum(_tlv("00", _tlv("00", "000001") + _tlv("02", REFERENCE))
                                              + _tlv("51", "TH"))
                             << SlipProblem::BadBank << true << ""
                             << "";
    // An empty reference and one holding a blank are both NoReference.
    QTest::newRow("empty reference") << slip_code("004", "") << SlipProblem::NoReference << true << ""
                                     << "";
    QTest::newRow("reference with a blank") << slip_code("004", "0153 4910") << SlipProblem::NoReference << true << ""
                                            << "";
    // A country other than TH, or no country object, gives NotThai.
    QTest::newRow("another country") << slip_code("004", REFERENCE, "LA") << SlipProblem::NotThai << true << ""
                                     << "";
    QTest::newRow("no country") << with_checksum(_tlv("00", header)) << SlipProblem::NotThai << true << ""
                                << "";

    // Codes that are no slip at all go where any other scan goes.
    QTest::newRow("product barcode") << "8850999320113" << SlipProblem::NotDataObjects << false << ""
                                     << "";
    // The shop's own payment payload from build_payload parses as data objects but is not a slip,
    // so it is NotSlip rather than NotDataObjects.
    QTest::newRow("the shop's own payment code")
        << build_payload("0812345678", 107.0) << SlipProblem::NotSlip << false << ""
        << "";
    // Six characters of the code are overwritten with 000002, so tag 00 names another kind and the
    // code is NotSlip.
    QTest::newRow("another kind in tag 00")
        << slip_code("004", REFERENCE).replace(8, 6, "000002") << SlipProblem::NotSlip << false << ""
        << "";
    QTest::newRow("no tag 00") << with_checksum(_tlv("51", "TH")) << SlipProblem::NotSlip << false << ""
                               << "";
    // Dropping the last two characters leaves the final object's length running past the end. The
    // whole code is then unparseable (NotDataObjects), not a damaged slip.
    QTest::newRow("length past the end") << kbank.left(kbank.size() - 2) << SlipProblem::NotDataObjects << false << ""
                                         << "";
    // A tag that appears twice, a non-ASCII letter, or a control character all stop the parse as
    // NotDataObjects before the checksum is consulted.
    QTest::newRow("tag given twice") << with_checksum(body + _tlv("51", "TH")) << SlipProblem::NotDataObjects << false
                                     << ""
                                     << "";
    QTest::newRow("Thai letter") << QString(kbank).replace(30, 1, QChar(0x0E01)) << SlipProblem::NotDataObjects << false
                                 << ""
                                 << "";
    QTest::newRow("control character") << QString(kbank).replace(30, 1, QChar(0x1B)) << SlipProblem::NotDataObjects
                                       << false << ""
                                       << "";
    QTest::newRow("empty") << "" << SlipProblem::Empty << false << ""
                           << "";
    // Two 99-character objects carry the code past the size limit. It is refused as TooLong even
    // though its checksum is valid.
    QTest::newRow("too long") << with_checksum(body + _tlv("62", QString(99, 'x')) + _tlv("63", QString(99, 'x')))
                              << SlipProblem::TooLong << false << ""
                              << "";
}

void TestPaymentSlips::slip_is_read_or_told_apart()
{
    QFETCH(QString, code);
    QFETCH(SlipProblem, problem);
    QFETCH(bool, damaged);
    QFETCH(QString, bank);
    QFETCH(QString, reference);
    const SlipReading reading = read_slip(code);
    // A slip must be present exactly when the problem is None. Any other problem must leave
    // reading.slip empty.
    QCOMPARE(int(reading.problem), int(problem));
    QCOMPARE(reading.damaged_slip(), damaged);
    QCOMPARE(reading.slip.has_value(), problem == SlipProblem::None);
    if (reading.slip) {
        QCOMPARE(reading.slip->bank_code, bank);
        QCOMPARE(reading.slip->reference, reference);
        // Every slip the reader accepts must also pass slip_fields_sound. This is the check that
        // sales storage relies on.
        QVERIFY(slip_fields_sound(*reading.slip));
    }
}

void TestPaymentSlips::any_scan_is_safe_to_read()
{
    // Every prefix of a slip, and every single character at every place in it: a scan cut
    // short or misread is never read as a slip of another reference.
    const QString code = slip_code("004", REFERENCE);
    // Every strict prefix, from the empty string up to one character short, must fail to read as a
    // slip.
    for (int length = 0; length < code.size(); ++length)
        QVERIFY2(!read_slip(code.left(length)).slip, qPrintable(code.left(length)));
    int read_as_slip = 0;
    for (int at = 0; at < code.size(); ++at) {
        // The replacements cover both ends of the digits, both letter cases, NUL, a Thai letter
        // and U+FFFF. Each is tried at every index, so at most 7 times the code length mutations
        // are read.
        for (char16_t c : {u'0', u'9', u'A', u'z', u'\0', u'\u0E01', u'\xFFFF'}) {
            QString changed = code;
            // Writing the same character would leave the code unchanged, which would read
            // correctly and be miscounted.
            if (changed[at] == QChar(c))
                continue;
            changed[at] = QChar(c);
            const SlipReading reading = read_slip(changed);
            // The checksum covers every character before its value, and its own four are
            // compared: no change of one character reads.
            if (reading.slip)
                ++read_as_slip;
        }
    }
    QCOMPARE(read_as_slip, 0);
    // A 100,000-character run of zeros must report TooLong, not NotDataObjects. The length limit
    // therefore applies before the content is parsed.
    QCOMPARE(int(read_slip(QString(100000, QLatin1Char('0'))).problem), int(SlipProblem::TooLong));
}

void TestPaymentSlips::bank_is_named_in_each_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("Kasikornbank, Thai") << "th"
                                        << "004"
                                        << "ธนาคารกสิกรไทย";
    QTest::newRow("Kasikornbank, English") << "en"
                                           << "004"
                                           << "Kasikornbank";
    QTest::newRow("Bangkok Bank, Thai") << "th"
                                        << "002"
                                        << "ธนาคารกรุงเทพ";
    QTest::newRow("Siam Commercial Bank, English") << "en"
                                                   << "014"
                                                   << "Siam Commercial Bank";
    // For a bank with no name, bank_name returns the three-digit code itself in either language.
    QTest::newRow("unknown, Thai") << "th"
                                   << "099"
                                   << "099";
    QTest::newRow("unknown, English") << "en"
                                      << "099"
                                      << "099";
}

void TestPaymentSlips::bank_is_named_in_each_language()
{
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QString, name);
    // set_lang switches the process-wide language that bank_name reads, so each row sets its own
    // before asking.
    set_lang(language);
    QCOMPARE(bank_name(code), name);
}

void TestPaymentSlips::slip_is_stored_with_its_sale()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    shop.store().set_till_name("Till 1");
    const std::int64_t tea = shop.add("Tea", 20.0, 10);
    PromptPaySlip slip = slip_of("004", REFERENCE);
    // A fixed scan time lets the stored text be compared exactly, as 2026-12-16 09:15:02.
    slip.scanned_at = QDateTime(QDate(2026, 12, 16), QTime(9, 15, 2));

    const CompletedSale sale = sell_by_promptpay(shop.store(), shop.checkout(), tea, 2, slip);
    // shop.rows joins the selected columns with '|'. The slip row must hold the reference, the new
    // sale's id, the till name set on this store, and the scan time.
    QCOMPARE(shop.rows("SELECT reference, transaction_id, till, scanned_at FROM payment_slips"),
             QStringLiteral("%1|%2|Till 1|2026-12-16 09:15:02").arg(REFERENCE).arg(sale.id));
    QCOMPARE(shop.scalar("SELECT bank_code FROM payment_slips"), QStringLiteral("004"));
    // The stored slip can be found both by reference (find) and by sale (of_sale), and the two
    // must agree with the sale just completed.
    const std::optional<StoredSlip> found = PaymentSlips(shop.store()).find(REFERENCE);
    QVERIFY(found);
    QCOMPARE(found->sale_id, sale.id);
    QCOMPARE(PaymentSlips(shop.store()).of_sale(sale.id)->reference, REFERENCE);

    // A slip the till did not time is stamped as it is stored; a sale without one has none.
    const CompletedSale untimed = sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, slip_of("014", "B2"));
    // No scan time is set here. The stored value must still be a full timestamp, 19 characters in
    // the format shown above: "2026-12-16 09:15:02" is 19 long.
    QCOMPARE(
        shop.scalar(QStringLiteral("SELECT scanned_at FROM payment_slips WHERE transaction_id = %1").arg(untimed.id))
            .size(),
        19);
    const CompletedSale without = sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, std::nullopt);
    QVERIFY(!PaymentSlips(shop.store()).of_sale(without.id));
    // Three sales were made but only two carried a slip, so payment_slips has 2 rows against 3
    // transactions.
    QCOMPARE(shop.count("payment_slips"), 2);
    QCOMPARE(shop.count("transactions"), 3);
}

void TestPaymentSlips::used_slip_refuses_the_whole_sale()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // With tax invoices on, a refused sale that had drawn an invoice number would leave a gap.
    // invoice_numbering_fault checks the numbering after the refusal.
    shop.set("tax_enabled", "1");
    shop.set("tax_invoice_mode", "1");
    const std::int64_t tea = shop.add("Tea", 20.0, 10);
    const std::int64_t water = shop.add("Water", 7.0, 10);
    const CompletedSale first = sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, slip_of("004", REFERENCE));

    // The same reference from any bank is the same transfer shown again.
    for (const QString& bank : {QStringLiteral("004"), QStringLiteral("014")}) {
        try {
            sell_by_promptpay(shop.store(), shop.checkout(), water, 3, slip_of(bank, REFERENCE));
            QFAIL("a used slip paid for a second sale");
        } catch (const SlipAlreadyUsed& used) {
            QCOMPARE(used.sale_id, first.id);
            QCOMPARE(used.reference, REFERENCE);
            // The refusal's text must name the first sale as "receipt #<id>", so the cashier can
            // be told which sale the slip already paid.
            QVERIFY2(QString::fromUtf8(used.what()).contains(QStringLiteral("receipt #%1").arg(first.id)), used.what());
        }
    }
    // Nothing of the refused sale: no row, no line, no stock taken, no invoice number used.
    QCOMPARE(shop.count("transactions"), 1);
    // Only the first sale's one line exists. Water stock is still 10, so the refused sale took
    // nothing.
    QCOMPARE(shop.count("transaction_items"), 1);
    QCOMPARE(shop.store().catalogue().get_product_by_id(water)->stock, 10);
    QCOMPARE(shop.count("payment_slips"), 1);
    QCOMPARE(shop.invoice_numbering_fault(), QString());

    // The same cart is then paid without the slip.
    const CompletedSale again = sell_by_promptpay(shop.store(), shop.checkout(), water, 3, std::nullopt);
    QVERIFY(!PaymentSlips(shop.store()).of_sale(again.id));
    QCOMPARE(shop.count("transactions"), 2);
    QCOMPARE(shop.store().catalogue().get_product_by_id(water)->stock, 7);
    QCOMPARE(shop.invoice_numbering_fault(), QString());
}

void TestPaymentSlips::sale_that_fails_stores_no_slip()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const std::int64_t tea = shop.add("Tea", 20.0, 10);
    // Bank 006 is only a third valid three-digit code. What matters in this case is the reference.
    const PromptPaySlip slip = slip_of("006", REFERENCE);

    // A slip goes with a PromptPay sale only, and only as a slip reads.
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, slip, PaymentType::Cash));
    PromptPaySlip forged = slip;
    // A reference no read slip could carry is refused as a StoreError at storage as well. The
    // table is therefore still there for the counts below.
    forged.reference = QStringLiteral("'; DROP TABLE payment_slips; --");
    QVERIFY_THROWS_EXCEPTION(StoreError, sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, forged));
    // A sale the store refuses within its unit (nobody signed in at a till with PINs)
    // leaves the slip unused.
    shop.access().create_first_owner("Owner", "2580");
    const std::int64_t owner = shop.access().actor().user_id.value();
    shop.access().sign_out();
    QVERIFY_THROWS_EXCEPTION(
        PermissionRefused,
        sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, slip, PaymentType::PromptPay, shop.access().actor()));
    // None of the three failed attempts left a transaction or a slip row.
    QCOMPARE(shop.count("transactions"), 0);
    QCOMPARE(shop.count("payment_slips"), 0);

    shop.access().sign_in(owner, "2580");
    const CompletedSale sale
        = sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, slip, PaymentType::PromptPay, shop.access().actor());
    // The same slip stores once the owner signs in. This proves the earlier failures left it
    // unused.
    QCOMPARE(PaymentSlips(shop.store()).find(REFERENCE)->sale_id, sale.id);
}

void TestPaymentSlips::slip_used_at_another_till_is_refused()
{
    // Two tills need two connections to one database, so this case runs only on the PostgreSQL
    // server.
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop(Engine::PostgreSQL);
    shop.store().set_till_name("Till 1");
    const std::int64_t tea = shop.add("Tea", 20.0, 10);
    const CompletedSale first = sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, slip_of("004", REFERENCE));

    // Till 2 hears of it as the slip is scanned, and again when it would store its sale.
    std::unique_ptr<Store> till2 = other_till(shop, "Till 2");
    // Till 2 gets its own Checkout over its own Store, so its sale goes through its own
    // connection.
    Checkout till2_checkout(*till2, QDir(shop.root()));
    // Till 2 reads till 1's committed slip through its own connection: both the sale id and the
    // till that took it are visible.
    const std::optional<StoredSlip> seen = PaymentSlips(*till2).find(REFERENCE);
    QVERIFY(seen);
    QCOMPARE(seen->sale_id, first.id);
    QCOMPARE(seen->till, QStringLiteral("Till 1"));
    try {
        sell_by_promptpay(*till2, till2_checkout, tea, 1, slip_of("004", REFERENCE));
        QFAIL("a slip used at till 1 paid at till 2");
    } catch (const SlipAlreadyUsed& used) {
        QCOMPARE(used.sale_id, first.id);
    }
    QCOMPARE(shop.count("transactions"), 1);
    // Only till 1's sale took stock: 10 minus 1 is 9.
    QCOMPARE(shop.store().catalogue().get_product_by_id(tea)->stock, 9);
}

void TestPaymentSlips::two_tills_storing_one_slip_at_once_store_it_once()
{
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop(Engine::PostgreSQL);
    shop.store().set_till_name("Till 1");
    const std::int64_t tea = shop.add("Tea", 20.0, 100);
    const std::int64_t water = shop.add("Water", 7.0, 100);
    std::unique_ptr<Store> till2 = other_till(shop, "Till 2");
    Checkout till2_checkout(*till2, QDir(shop.root()));

    // Till 2 is in the middle of storing its sale with the slip while till 1 stores its own:
    // till 1 waits on the reference, and once till 2 commits, is refused with its number.
    auto watcher = PostgresDatabase::open(shop.server_database().config("watcher"));
    std::optional<std::int64_t> refused_with;
    QString other_failure;
    std::thread till1;
    // Till 2's unit of work inserts a sale row and records the slip, then stays open until till 1
    // is seen waiting. The slip row is therefore uncommitted while till 1 tries to store the same
    // reference.
    const std::int64_t till2_sale = till2->write([&](SqlDatabase& db) {
        const std::int64_t id
            = *db.scalar_int("INSERT INTO transactions (subtotal, total, payment_type, received, till)"
                             " VALUES (7, 7, 'promptpay', 7, 'Till 2') RETURNING id");
        PaymentSlips::record(db, slip_of("014", REFERENCE), id, "Till 2");
        // Till 1 sells in a second thread, because its attempt blocks on till 2's uncommitted row.
        // The thread must start inside the write, before till 2 commits.
        till1 = std::thread([&] {
            try {
                sell_by_promptpay(shop.store(), shop.checkout(), tea, 1, slip_of("014", REFERENCE));
            } catch (const SlipAlreadyUsed& used) {
                refused_with = used.sale_id;
            } catch (const std::exception& e) {
                other_failure = QString::fromUtf8(e.what());
            }
        });
        QElapsedTimer waited;
        waited.start();
        // The loop polls every 20 ms until some session in this database waits on a lock, or until
        // 10,000 ms pass. Returning commits till 2 only after till 1 is blocked.
        while (watcher->scalar_int("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                                   " AND wait_event_type = 'Lock'")
                       .value_or(0)
                   == 0
               && waited.elapsed() < 10000)
            QThread::msleep(20);
        return id;
    });
    // The join comes after the write returns, so till 1 is released by till 2's commit and then
    // sees the used slip.
    till1.join();
    QCOMPARE(other_failure, QString());
    // Till 1 must be refused with till 2's sale id. Any other exception ends up in other_failure
    // and fails the comparison above.
    QCOMPARE(refused_with, std::optional<std::int64_t>(till2_sale));
    QCOMPARE(shop.count("transactions"), 1);
    // Till 2 inserted its sale row directly and till 1 was refused, so tea stock is still 100.
    QCOMPARE(shop.store().catalogue().get_product_by_id(tea)->stock, 100);

    // Both tills selling at full speed, a new slip each round: exactly one sale has it.
    for (int round = 0; round < 8; ++round) {
        const QString reference = QStringLiteral("RACE%1").arg(round);
        std::atomic<int> stored{0};
        std::atomic<int> refused{0};
        QString failure;
        // Both threads spin on `go` so that their sales start as close together as possible.
        std::atomic<bool> go{false};
        auto sell = [&](Store& store, Checkout& checkout, std::int64_t product) {
            while (!go)
                std::this_thread::yield();
            try {
                sell_by_promptpay(store, checkout, product, 1, slip_of("004", reference));
                ++stored;
            } catch (const SlipAlreadyUsed& used) {
                // A refusal is counted only if the stored slip names the sale the refusal
                // reported.
                if (PaymentSlips(store).find(reference)->sale_id == used.sale_id)
                    ++refused;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        };
        std::thread a([&] { sell(shop.store(), shop.checkout(), tea); });
        std::thread b([&] { sell(*till2, till2_checkout, water); });
        go = true;
        a.join();
        b.join();
        QCOMPARE(failure, QString());
        // In each round exactly one till stores the slip and the other is refused with that sale's
        // number.
        QCOMPARE(stored.load(), 1);
        QCOMPARE(refused.load(), 1);
    }
    // One sale from the first phase plus one per round gives 1 + 8 transactions and as many slips.
    QCOMPARE(shop.count("transactions"), 1 + 8);
    QCOMPARE(shop.count("payment_slips"), 1 + 8);
    // Tea and water started at 100 each, 200 in all. Each round sold one unit of one of them, so
    // 200 minus the total stock is 8.
    QCOMPARE(shop.scalar("SELECT 200 - SUM(stock) FROM products"), QStringLiteral("8"));
}

KESTROVA_TEST_MAIN(TestPaymentSlips)
#include "test_payment_slips.moc"
