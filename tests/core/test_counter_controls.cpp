// Money at the counter under the owner's controls, decided by the store: a discount the
// owner approved holds for that cart only; no amount beyond the most a sale may be reaches
// the books; a cash-out above the owner's limit, the drawer opened without a sale, every
// document printed again and the expense book are the owner's, each on the record; the X
// report keeps the count blind for a cashier.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/full_tax_invoices.h"
#include "core/books/reprints.h"
#include "core/books/shift_report.h"
#include "core/money.h"
#include "core/printing/receipt_image.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/return_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/translation.h"
#include "support/escpos_stream.h"
#include "support/fake_printer.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The owner's PIN: staff() gives it to add_staff, and actor() and the tests pass it to approve(),
// so each approval uses the PIN the owner was given.
const QString OWNER_PIN = QStringLiteral("4821");
// The cashier's PIN: staff() uses it to add the cashier and to sign her in.
const QString CASHIER_PIN = QStringLiteral("1357");

// A shop with Rice at 980 and Water at 20 (a cart of both is 1,000), Ice at 50, and a
// cashier's discount limit of 10. Who is at the till is set by `staff`.
struct Counter {
    // Every helper below reaches the store, the access control and the checkout through this one
    // shop.
    TestShop shop;
    // Product ids as add() returns them. The constructor fills them, so they are 0 only until it
    // runs.
    std::int64_t rice = 0;
    std::int64_t water = 0;
    std::int64_t ice = 0;
    // The till label staff() was last given. actor() reads it to decide whether to bring the
    // owner's approval. A Counter nobody staffed keeps "no PINs" and acts as the till alone.
    QString who = QStringLiteral("no PINs");

    // The engine chooses the database behind the shop. Tests that take an engine call
    // KESTROVA_SKIP_WITHOUT_SERVER before building a Counter.
    explicit Counter(Engine engine = Engine::SQLite)
        : shop(engine, QStringLiteral("en"))
    {
        // Rice at 980 plus Water at 20 makes the 1,000 subtotal the discount test starts from.
        // Removing Rice leaves a 20 cart.
        rice = shop.add(QStringLiteral("Rice"), 980, 10);
        water = shop.add(QStringLiteral("Water"), 20, 50);
        ice = shop.add(QStringLiteral("Ice"), 50, 50);
        // With a cashier limit of 10, the 900 off in the discount test is above it. That test
        // overrides this setting for each row, to 50 in one row.
        shop.set(QStringLiteral("discount_limit"), QStringLiteral("10"));
    }

    // "no PINs"; or PINs on with the owner Malee and the cashier Nok, and at the till
    // "owner", "cashier", "cashier + owner PIN" (Nok, with Malee's approval when asked for
    // one) or "nobody".
    void staff(const QString& at_till)
    {
        // Stored before the early return, so actor() still sees "no PINs" when no staff were
        // added.
        who = at_till;
        if (who == QLatin1String("no PINs"))
            return;
        // Staff are added for every label except "no PINs", "nobody" included. For "nobody"
        // neither branch below signs anyone in, so the till stays locked with staff on it.
        const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
        // startsWith matches both "cashier" and "cashier + owner PIN". In the second case only the
        // cashier signs in here; the owner's PIN comes later, through actor().
        if (who == QLatin1String("owner"))
            shop.access().sign_in(staff.owner, OWNER_PIN);
        else if (who.startsWith(QLatin1String("cashier")))
            shop.access().sign_in(staff.cashier, CASHIER_PIN);
    }

    // Who acts now, with the owner's approval of `permissions` when the row gives one.
    Actor actor(const Permissions& permissions)
    {
        // Only this label brings an approval, made with the owner's PIN for `permissions`. Each
        // call makes a new approval, so the tests build one actor for each operation they judge.
        if (who == QLatin1String("cashier + owner PIN"))
            return shop.access().actor(shop.access().approve(OWNER_PIN, permissions));
        // Every other label acts as whoever is signed in, or as nobody.
        return shop.access().actor();
    }

    // The record of `action`: "user:approver" per row, oldest first.
    QString recorded(const QString& action)
    {
        // COALESCE turns a missing user or approver into an empty field. A till without PINs
        // therefore records "|", and a cashier acting alone records her name followed by "|". The
        // action is spliced into the SQL, so only fixed action names from the tests are passed.
        return shop.rows(QStringLiteral("SELECT COALESCE(user_name, ''), COALESCE(approved_by_name, '') FROM audit_log"
                                        " WHERE action = '%1' ORDER BY id")
                             .arg(action));
    }

    Cart cart_of(const std::vector<std::pair<std::int64_t, std::int64_t>>& lines)
    {
        // Each product is added as a new line, and its quantity is set on that last line, size() -
        // 1.
        Cart cart;
        for (const auto& [product, quantity] : lines) {
            // The product lookup is dereferenced unchecked, so every id passed in must be one the
            // shop added.
            cart.add(*shop.store().catalogue().get_product_by_id(product));
            cart.set_quantity(cart.size() - 1, quantity);
        }
        return cart;
    }

    // The cart paid in cash, exactly.
    CompletedSale pay(const Cart& cart, const Actor& actor)
    {
        // Settings are loaded for each payment, so a value set with shop.set just before (such as
        // discount_limit) is the one checkout sees.
        const ShopSettings settings = shop.store().settings().load();
        // The amounts come from the cart as it now stands, and the cash received is their exact
        // total. A refusal here therefore comes from the cart, its discount or its approval, and
        // not from short cash.
        const SaleAmounts amounts = SaleAmounts::of(cart, settings);
        return shop.checkout().complete(cart, amounts, PaymentType::Cash, amounts.total, settings, actor);
    }

    // The shift opens under whoever is signed in when this is called. It does not go through
    // actor(), so no approval is spent on it.
    void open_shift(double opening_float) { shop.store().shifts().open(opening_float, shop.access().actor()); }
};

// What became of an operation: "done", or why the store would not.
QString outcome(const std::function<void()>& operation)
{
    // The handlers are tried in order, so the specific refusals are named before the general
    // StoreError and std::exception handlers.
    try {
        operation();
        return QStringLiteral("done");
    } catch (const PermissionRefused& refusal) {
        // Any reason other than NeedsOwner is reported as "not signed in".
        return refusal.why == PermissionRefused::Why::NeedsOwner ? QStringLiteral("needs owner")
                                                                 : QStringLiteral("not signed in");
    } catch (const SaleRefused&) {
        return QStringLiteral("sale refused");
    } catch (const ShiftRefused&) {
        return QStringLiteral("shift refused");
    } catch (const StoreError& e) {
        // A StoreError of another kind returns its message without a prefix, so an unexpected
        // store error shows its own text in the failed comparison.
        return e.kind() == StoreError::Kind::Refused ? QStringLiteral("store refused") : QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        // Any other exception gets the "failed: " prefix, so it can never equal an expected
        // outcome and its message shows.
        return QStringLiteral("failed: ") + QString::fromUtf8(e.what());
    }
}

// Each line is its left and right text with one space between, and lines are joined by newlines.
// The tests only search this text, so column widths play no part.
QString joined(const std::vector<ReceiptLine>& lines)
{
    QStringList texts;
    for (const ReceiptLine& line : lines)
        texts << line.left + QLatin1Char(' ') + line.right;
    return texts.join(QLatin1Char('\n'));
}

// The rows of `image` where `strip` appears exactly, every dot across the width alike.
bool has_strip(const QImage& image, const QImage& strip)
{
    // Each scan line is compared over width / 8 bytes, one bit per dot: 48 bytes at 384 dots. Any
    // padding after those bytes is left out of the comparison.
    const int row_bytes = image.width() / 8;
    // Every start row is tried where the whole strip still fits. A strip taller than the image
    // tries none and returns false.
    for (int y = 0; y + strip.height() <= image.height(); ++y) {
        bool same = true;
        // The inner loop stops at the first row that differs.
        for (int row = 0; same && row < strip.height(); ++row)
            same = std::memcmp(image.constScanLine(y + row), strip.constScanLine(row), std::size_t(row_bytes)) == 0;
        if (same)
            return true;
    }
    return false;
}

// `line` drawn alone as a receipt draws it, cut to the rows its ink takes.
QImage inked_rows(const ReceiptLine& line, int dots)
{
    // The line is drawn through the same renderer and at the same width as the printed receipt, so
    // its dots line up with the paper's.
    const QImage alone = ReceiptImage::render({line}, dots);
    // top starts past the last row and bottom before the first, so an image without ink leaves
    // bottom < top.
    int top = alone.height();
    int bottom = -1;
    for (int y = 0; y < alone.height(); ++y) {
        const uchar* row = alone.constScanLine(y);
        // A row counts as inked when any byte across the dot width is non-zero.
        if (std::any_of(row, row + alone.width() / 8, [](uchar byte) { return byte != 0; })) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    // Without ink this returns a null image, which the caller checks. Otherwise it returns the
    // full width from the first to the last inked row: ink on rows 5 to 20 gives a 16-row strip.
    // Blank rows between them are kept, so the strip matches only where the paper has them too.
    return bottom < top ? QImage() : alone.copy(0, top, alone.width(), bottom - top + 1);
}

} // namespace

// Each slot with a _data partner runs once for each row QTest adds there.
class TestCounterControls : public QObject {
    Q_OBJECT
private slots:
    // The language is reset before every row, so English texts such as "Expected cash" and "for
    // the owner" match whatever a row before it set.
    void init() { set_lang(QStringLiteral("en")); }

    void discount_approval_holds_for_its_cart_only_data();
    void discount_approval_holds_for_its_cart_only();
    void amounts_beyond_a_sale_are_refused_data();
    void amounts_beyond_a_sale_are_refused();
    void cash_out_above_the_limit_needs_the_owner_data();
    void cash_out_above_the_limit_needs_the_owner();
    // add_engine_column supplies the only column this test fetches, engine.
    void pocketed_cash_cannot_be_booked_away_data() { add_engine_column(); }
    void pocketed_cash_cannot_be_booked_away();
    void x_report_shows_the_money_only_to_the_owner_data();
    void x_report_shows_the_money_only_to_the_owner();
    void every_reprint_is_a_copy_on_the_record_data();
    void every_reprint_is_a_copy_on_the_record();
    void copy_mark_is_printed_in_text_and_image_mode_data();
    void copy_mark_is_printed_in_text_and_image_mode();
    void expense_book_is_read_by_the_owner_data();
    void expense_book_is_read_by_the_owner();
    void drawer_opened_without_a_sale_is_the_owners_data();
    void drawer_opened_without_a_sale_is_the_owners();
};

// Every row starts from the 1,000 cart with 900 off approved by the owner, then changes it as
// "change" says.
void TestCounterControls::discount_approval_holds_for_its_cart_only_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("change"); // to the 1,000 cart after 900 off was approved
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("first"); // the sale as the cart then stands
    QTest::addColumn<QString>("stored"); // discount|total of the sale stored in the end
    // Only a sale that is paid leaves a record. A refused first try adds nothing, so every row
    // expects one entry or none.
    QTest::addColumn<QString>("recorded"); // discount_above_limit rows
    // These five cases run on both engines; the two rows after the loop run on SQLite only.
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        // The untouched cart pays with its approval: 1,000 less 900 is 100, recorded with cashier
        // and owner.
        engine_row(engine, "paid as approved") << "none"
                                               << "10"
                                               << "done"
                                               << "900|100"
                                               << "Nok|Malee";
        // The fault: lines taken off down to 20, the approval of 900 off let 20 off through.
        engine_row(engine, "lines removed down to 20") << "remove rice"
                                                       << "10"
                                                       << "needs owner"
                                                       << "20|0"
                                                       << "Nok|Malee";
        // Ice adds 50, for a 1,050 subtotal. 900 off leaves 150, paid after a fresh approval.
        engine_row(engine, "a line added") << "add ice"
                                           << "10"
                                           << "needs owner"
                                           << "900|150"
                                           << "Nok|Malee";
        // A second Water makes 1,020. 900 off leaves 120.
        engine_row(engine, "a quantity changed") << "two water"
                                                 << "10"
                                                 << "needs owner"
                                                 << "900|120"
                                                 << "Nok|Malee";
        // 850 replaces the approved 900 and is still above the limit of 10. 1,000 less 850 leaves
        // 150.
        engine_row(engine, "another discount typed") << "850 off"
                                                     << "10"
                                                     << "needs owner"
                                                     << "850|150"
                                                     << "Nok|Malee";
    }
    // Cut down to within the cashier's own limit, the discount needs nobody.
    engine_row(Engine::SQLite, "lines removed, within the limit") << "remove rice"
                                                                  << "50"
                                                                  << "done"
                                                                  << "20|0"
                                                                  << "";
    // The store takes the cart's approval, never one the seller brings along.
    engine_row(Engine::SQLite, "approval brought by the seller, not the cart") << "seller's approval"
                                                                               << "10"
                                                                               << "needs owner"
                                                                               << "900|100"
                                                                               << "Nok|Malee";
}

void TestCounterControls::discount_approval_holds_for_its_cart_only()
{
    QFETCH(Engine, engine);
    QFETCH(QString, change);
    QFETCH(QString, limit);
    QFETCH(QString, first);
    QFETCH(QString, stored);
    QFETCH(QString, recorded);
    // The PostgreSQL rows are skipped before a Counter is built when no server is there.
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter c(engine);
    // The row's limit replaces the 10 the constructor set; it is 50 in the row within the limit.
    c.shop.set(QStringLiteral("discount_limit"), limit);
    c.staff(QStringLiteral("cashier"));
    Access& access = c.shop.access();

    // One Rice and one Water: 980 + 20.
    Cart cart = c.cart_of({{c.rice, 1}, {c.water, 1}});
    QCOMPARE(cart.subtotal(), 1000.0);
    // The seller starts as the signed-in cashier, carrying no approval.
    Actor seller = access.actor();
    // In the seller's-approval row the approval rides on the actor, and the cart later gets its
    // 900 off bare. In every other row the approval is attached to the cart together with the
    // discount.
    if (change == QLatin1String("seller's approval"))
        seller = access.actor(access.approve(OWNER_PIN, {Permission::DiscountAboveLimit}));
    else
        cart.set_discount(900, access.approve(OWNER_PIN, {Permission::DiscountAboveLimit}));
    // Each change comes after the approval was given, so these rows pay a cart that differs from
    // the one approved.
    if (change == QLatin1String("seller's approval"))
        cart.set_discount(900);
    else if (change == QLatin1String("remove rice"))
        cart.remove(0);
    else if (change == QLatin1String("add ice"))
        cart.add(*c.shop.store().catalogue().get_product_by_id(c.ice));
    else if (change == QLatin1String("two water"))
        cart.set_quantity(1, 2);
    else if (change == QLatin1String("850 off"))
        cart.set_discount(850);

    // The first try uses the seller as set above. In the seller's-approval row that is the actor
    // that carries the owner's approval.
    QCOMPARE(outcome([&] { c.pay(cart, seller); }), first);
    // After a refusal the test checks that nothing was written, then retries once with a fresh
    // approval.
    if (first != QLatin1String("done")) {
        // Nothing of it stored: no sale, no stock taken, no record.
        QCOMPARE(c.shop.count(QStringLiteral("transactions")), 0);
        // stock_logs is checked as well: a refused sale must take no stock.
        QCOMPARE(c.shop.count(QStringLiteral("stock_logs")), 0);
        QCOMPARE(c.recorded(QStringLiteral("discount_above_limit")), QString());
        // The owner approves the discount as the cart now stands: it goes through once.
        cart.set_discount(cart.discount(), access.approve(OWNER_PIN, {Permission::DiscountAboveLimit}));
        QCOMPARE(outcome([&] { c.pay(cart, seller); }), QStringLiteral("done"));
    }
    // Exactly one sale is stored in every row, either from the first try or from the retry.
    QCOMPARE(c.shop.rows(QStringLiteral("SELECT discount, total FROM transactions")), stored);
    QCOMPARE(c.recorded(QStringLiteral("discount_above_limit")), recorded);
}

void TestCounterControls::amounts_beyond_a_sale_are_refused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // 1e23 of cash received is refused outright.
    QTest::newRow("cash received 1e+23") << "received 1e23"
                                         << "sale refused";
    // Exactly MAX_AMOUNT received goes through, so the bound includes the most itself.
    QTest::newRow("cash received the most") << "received max"
                                            << "done";
    // A satang is 0.01, and one above the most is refused.
    QTest::newRow("cash received a satang above the most") << "received max+"
                                                           << "sale refused";
    QTest::newRow("cash received that is no number") << "received nan"
                                                     << "sale refused";
    // 19.99 received against the 20 total.
    QTest::newRow("cash short of the total") << "received short"
                                             << "sale refused";
    // Two gold bars at 9,000,000 each make 18,000,000, which this row expects to be above the
    // most.
    QTest::newRow("a cart above the most") << "cart above max"
                                           << "sale refused";
    // The amounts were taken before the cart changed, so they describe another cart.
    QTest::newRow("amounts of another cart") << "stale amounts"
                                             << "sale refused";
    // The "stored" rows write straight into the sales book and bypass checkout, so the store's own
    // checks refuse them.
    QTest::newRow("a stored sale's change of 1e+23") << "stored change 1e23"
                                                     << "store refused";
    QTest::newRow("a stored sale's total that is no number") << "stored total inf"
                                                             << "store refused";
    QTest::newRow("a stored line at 1e300") << "stored line 1e300"
                                            << "store refused";
    // The shift rows go through the shift book, so its refusal reads "shift refused".
    QTest::newRow("a float above the most") << "float"
                                            << "shift refused";
    QTest::newRow("cash in above the most") << "cash in"
                                            << "shift refused";
    QTest::newRow("a drawer count above the most") << "count"
                                                   << "shift refused";
    // A count of exactly the most closes the shift.
    QTest::newRow("a drawer count of the most") << "count max"
                                                << "done";
    // 1e8 as an expense is refused by the expense book.
    QTest::newRow("an expense above the most") << "expense"
                                               << "store refused";
    // An expense of 0 is refused too, so expenses have a lower bound as well as an upper one.
    QTest::newRow("an expense of 0") << "expense 0"
                                     << "store refused";
}

void TestCounterControls::amounts_beyond_a_sale_are_refused()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    // This test is not run for each engine, so the Counter uses the default SQLite.
    Counter c;
    const ShopSettings settings = c.shop.store().settings().load();
    // No staff were added, so this actor is the till alone.
    const Actor nobody = c.shop.access().actor();
    Cart cart = c.cart_of({{c.water, 1}});
    // Taken once, before any row changes the cart. The stale-amounts row depends on that.
    const SaleAmounts amounts = SaleAmounts::of(cart, settings);
    const auto pay_cash = [&](double received) {
        c.shop.checkout().complete(cart, amounts, PaymentType::Cash, received, settings, nobody);
    };
    // save_transaction gets the header and one line as given, without checkout recomputing them.
    const auto store_sale = [&](NewTransaction tx, NewTransactionItem line) {
        c.shop.store().sales().save_transaction(tx, {line}, nobody);
    };
    NewTransaction tx;
    // A consistent 20 sale to start from. Each stored row changes only the field it tests.
    tx.subtotal = tx.total = tx.received = 20;
    // Cash in and the counts need an open shift. The float row opens its own, and that one is
    // expected to fail.
    if (what.startsWith(QLatin1String("count")) || what == QLatin1String("cash in"))
        c.open_shift(0);
    // Counted after that opening, so the float row can check that a refused opening added no
    // shift.
    const int shifts_before = c.shop.count(QStringLiteral("shifts"));

    const QString result = outcome([&] {
        if (what == QLatin1String("received 1e23"))
            pay_cash(1e23);
        else if (what == QLatin1String("received max"))
            pay_cash(MAX_AMOUNT);
        else if (what == QLatin1String("received max+"))
            pay_cash(MAX_AMOUNT + 0.01);
        else if (what == QLatin1String("received nan"))
            pay_cash(std::numeric_limits<double>::quiet_NaN());
        else if (what == QLatin1String("received short"))
            pay_cash(19.99);
        else if (what == QLatin1String("cart above max")) {
            const std::int64_t gold = c.shop.add(QStringLiteral("Gold bar"), 9'000'000, 5);
            Cart gold_cart = c.cart_of({{gold, 2}});
            const SaleAmounts gold_amounts = SaleAmounts::of(gold_cart, settings);
            // Paid by PromptPay for the exact total, so cash rules play no part and only the size
            // of the cart can refuse it.
            c.shop.checkout().complete(gold_cart, gold_amounts, PaymentType::PromptPay, gold_amounts.total, settings,
                                       nobody);
        } else if (what == QLatin1String("stale amounts")) {
            // Quantity 5 after the amounts were taken for 1. The 20 paid is the old total.
            cart.set_quantity(0, 5);
            pay_cash(20);
        } else if (what == QLatin1String("stored change 1e23")) {
            tx.received = 1e23;
            // The change agrees with the 1e23 received, so only its size is wrong.
            tx.change_given = 1e23 - 20;
            store_sale(tx, {c.water, 1, 20, 20});
        } else if (what == QLatin1String("stored total inf")) {
            tx.total = std::numeric_limits<double>::infinity();
            store_sale(tx, {c.water, 1, 20, 20});
        } else if (what == QLatin1String("stored line 1e300")) {
            // The line's price and total are 1e300 while the header totals stay at 20.
            store_sale(tx, {c.water, 1, 1e300, 1e300});
        } else if (what == QLatin1String("float")) {
            c.shop.store().shifts().open(MAX_AMOUNT + 0.01, nobody);
        } else if (what == QLatin1String("cash in")) {
            c.shop.store().shifts().move_cash(CashDirection::In, MAX_AMOUNT + 0.01, QStringLiteral("safe"), nobody);
        } else if (what.startsWith(QLatin1String("count"))) {
            CashCount count;
            count.set_quantity(0, 10'000); // 1,000 notes: the most there may be of them
            if (what == QLatin1String("count"))
                count.set_quantity(DENOMINATIONS.size() - 1, 1); // and a 0.25 coin
            // This closes the shift opened above under the till alone.
            c.shop.store().shifts().close(count, nobody);
        } else if (what == QLatin1String("expense")) {
            c.shop.store().expenses().add_expense(QStringLiteral("Others"), 1e8, QString(), QString(), nobody);
        } else if (what == QLatin1String("expense 0")) {
            c.shop.store().expenses().add_expense(QStringLiteral("Others"), 0, QString(), QString(), nobody);
        }
    });
    QCOMPARE(result, expected);
    // A refusal anywhere must leave every book as it was.
    if (expected != QLatin1String("done")) {
        QCOMPARE(c.shop.count(QStringLiteral("transactions")), 0);
        QCOMPARE(c.shop.count(QStringLiteral("stock_logs")), 0);
        QCOMPARE(c.shop.count(QStringLiteral("cash_movements")), 0);
        QCOMPARE(c.shop.count(QStringLiteral("expenses")), 0);
        // No new shift appears; this matters for the float row.
        QCOMPARE(c.shop.count(QStringLiteral("shifts")), shifts_before);
        // No shift was closed, so a refused count leaves the shift open.
        QCOMPARE(c.shop.scalar(QStringLiteral("SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL")),
                 QStringLiteral("0"));
    }
}

void TestCounterControls::cash_out_above_the_limit_needs_the_owner_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    // A cash limit of "0" is what the first rows use.
    QTest::addColumn<QString>("recorded"); // cash_in / cash_out rows: user|approver
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        // The fault: a cashier books 50 for "ice" that went into her pocket.
        engine_row(engine, "cashier, no limit set") << "cashier"
                                                    << "0"
                                                    << "out" << 50.0 << "needs owner"
                                                    << "";
        // The cashier with the owner's approval takes 50 out, recorded with both names.
        engine_row(engine, "cashier with the owner's PIN") << "cashier + owner PIN"
                                                           << "0"
                                                           << "out" << 50.0 << "done"
                                                           << "Nok|Malee";
    }
    // With a limit of 100, exactly 100 out needs nobody: the limit includes its own value.
    engine_row(Engine::SQLite, "cashier, at the limit") << "cashier"
                                                        << "100"
                                                        << "out" << 100.0 << "done"
                                                        << "Nok|";
    // 100.01 against a limit of 100 needs the owner.
    engine_row(Engine::SQLite, "cashier, a satang above the limit") << "cashier"
                                                                    << "100"
                                                                    << "out" << 100.01 << "needs owner"
                                                                    << "";
    // A limit that is not a number leaves the cashier needing the owner even for 50.
    engine_row(Engine::SQLite, "cashier, a limit nobody can read") << "cashier"
                                                                   << "lots"
                                                                   << "out" << 50.0 << "needs owner"
                                                                   << "";
    // The owner needs no approval, and the record shows no approver.
    engine_row(Engine::SQLite, "owner") << "owner"
                                        << "0"
                                        << "out" << 50.0 << "done"
                                        << "Malee|";
    // With PINs off, the record holds neither a user nor an approver.
    engine_row(Engine::SQLite, "PINs off: the till alone") << "no PINs"
                                                           << "0"
                                                           << "out" << 50.0 << "done"
                                                           << "|";
    // Cash put in is not held to the limit here: 500 in with a limit of 0 goes through.
    engine_row(Engine::SQLite, "cashier puts cash in") << "cashier"
                                                       << "0"
                                                       << "in" << 500.0 << "done"
                                                       << "Nok|";
}

void TestCounterControls::cash_out_above_the_limit_needs_the_owner()
{
    QFETCH(Engine, engine);
    QFETCH(QString, who);
    QFETCH(QString, limit);
    QFETCH(QString, direction);
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter c(engine);
    // Set before staff and before the movement, so the movement sees this row's limit.
    c.shop.set(QStringLiteral("cash_out_limit"), limit);
    c.staff(who);
    // A float of 100, opened under whoever staff() just signed in.
    c.open_shift(100);
    const CashDirection way = direction == QLatin1String("in") ? CashDirection::In : CashDirection::Out;
    // The actor is built inside the call, and it asks for CashOutAboveLimit even for cash in. In
    // that row the approval is never given, because the label is "cashier".
    QCOMPARE(outcome([&] {
                 c.shop.store().shifts().move_cash(way, amount, QStringLiteral("ice"),
                                                   c.actor({Permission::CashOutAboveLimit}));
             }),
             expected);
    // One movement when done, none when refused.
    QCOMPARE(c.shop.count(QStringLiteral("cash_movements")), expected == QLatin1String("done") ? 1 : 0);
    // The action is "cash_in" or "cash_out", following the row's direction.
    QCOMPARE(c.recorded(QStringLiteral("cash_") + direction), recorded);
    // A float of 100 moved by the amount when done: 100 - 50 = 50 after a paid out, 100 + 500 =
    // 600 after cash in, and 100 when refused.
    const double expected_cash
        = 100 + (expected == QLatin1String("done") ? (way == CashDirection::In ? amount : -amount) : 0);
    QCOMPARE(c.shop.store().shifts().open_shift()->figures.expected_cash(), expected_cash);
    // The record says the movement was above the limit, and which limit.
    if (who == QLatin1String("cashier + owner PIN"))
        QCOMPARE(c.shop.scalar(QStringLiteral("SELECT detail FROM audit_log WHERE action = 'cash_out'")),
                 QStringLiteral("shift #1: 50.00 (ice), above the limit of 0.00"));
}

void TestCounterControls::pocketed_cash_cannot_be_booked_away()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter c(engine);
    c.staff(QStringLiteral("cashier"));
    // Float of 100; with the 50 sale below, the drawer should hold 150.
    c.open_shift(100);
    // Ice sold for 50 in cash; the 50 goes into the cashier's pocket, not the drawer.
    c.pay(c.cart_of({{c.ice, 1}}), c.shop.access().actor());
    // A reference, so every call below works on the same shift book.
    ShiftBook& shifts = c.shop.store().shifts();
    // This test sets no cash_out_limit, and the cashier's 50 out is refused.
    QCOMPARE(outcome([&] { shifts.move_cash(CashDirection::Out, 50, QStringLiteral("ice"), c.shop.access().actor()); }),
             QStringLiteral("needs owner"));
    // Her X report does not tell her what the drawer should hold.
    const std::optional<XReport> x = shifts.x_report(c.shop.access().actor());
    // The report exists and is blind for the cashier.
    QVERIFY(x && x->blind);
    // Blind, it shows 0 expected cash instead of the 150.
    QCOMPARE(x->shift.figures.expected_cash(), 0.0);
    // The number of sales is still shown in the blind report.
    QCOMPARE(x->shift.figures.sales_count, std::int64_t(1));
    // The drawer holds the float alone: closing balanced is not hers to do.
    CashCount count;
    count.set_quantity(2, 1); // one 100 note
    // 100 counted against 150 expected: a close that does not balance needs the owner.
    QCOMPARE(outcome([&] { shifts.close(count, c.shop.access().actor()); }), QStringLiteral("needs owner"));
    // The refused close leaves the shift open.
    QCOMPARE(c.shop.scalar(QStringLiteral("SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL")), QStringLiteral("1"));
    // Closed with the owner, short by the 50.
    const ShiftRow closed = shifts.close(
        count, c.shop.access().actor(c.shop.access().approve(OWNER_PIN, {Permission::CloseShortOrOver})));
    // 100 counted less 150 expected gives -50.
    QCOMPARE(closed.difference(), -50.0);
    // No movement was ever booked, so the pocketed 50 shows only as the shortage.
    QCOMPARE(c.shop.count(QStringLiteral("cash_movements")), 0);
}

void TestCounterControls::x_report_shows_the_money_only_to_the_owner_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("expected"); // "whole", "blind" or the refusal
    QTest::newRow("PINs off") << "no PINs"
                              << "whole";
    QTest::newRow("owner") << "owner"
                           << "whole";
    QTest::newRow("cashier") << "cashier"
                             << "blind";
    QTest::newRow("cashier with the owner's PIN") << "cashier + owner PIN"
                                                  << "whole";
    // Staff exist, but nobody has signed in.
    QTest::newRow("nobody signed in") << "nobody"
                                      << "not signed in";
}

void TestCounterControls::x_report_shows_the_money_only_to_the_owner()
{
    QFETCH(QString, who);
    QFETCH(QString, expected);
    Counter c;
    // Opened before staff(), so all the money below moves under the till alone.
    c.open_shift(100);
    // Two Ice at 50: 100 in cash sales.
    c.pay(c.cart_of({{c.ice, 2}}), c.shop.access().actor());
    // 30 out. With no PINs yet, this goes through.
    c.shop.store().shifts().move_cash(CashDirection::Out, 30, QStringLiteral("ice"), c.shop.access().actor());
    c.staff(who);
    std::optional<XReport> x;
    // Built once and used again below, so the second look reuses the approval the first look
    // spent.
    const Actor actor = c.actor({Permission::ExpectedCash});
    const QString result = outcome([&] { x = c.shop.store().shifts().x_report(actor); });
    // A refusal leaves no report, so only the refusal is compared.
    if (result != QLatin1String("done")) {
        QCOMPARE(result, expected);
        return;
    }
    QVERIFY(x);
    QCOMPARE(x->blind ? QStringLiteral("blind") : QStringLiteral("whole"), expected);
    const QString printed = joined(x_report_lines(c.shop.store().settings().load(), *x, QDateTime::currentDateTime()));
    const bool whole = expected == QLatin1String("whole");
    // Whole: float 100 + sales 100 - out 30 = 170. Blind shows 0.
    QCOMPARE(x->shift.figures.expected_cash(), whole ? 170.0 : 0.0);
    QCOMPARE(x->shift.figures.cash_sales, whole ? 100.0 : 0.0);
    // The number of sales is kept either way.
    QCOMPARE(x->shift.figures.sales_count, std::int64_t(1));
    // The one cash movement is left out of a blind report.
    QCOMPARE(int(x->movements.size()), whole ? 1 : 0);
    QCOMPARE(printed.contains(QStringLiteral("Expected cash")), whole);
    QCOMPARE(printed.contains(QStringLiteral("170.00")), whole);
    // "100.00" would show the cash sales, so it must be absent when blind.
    QCOMPARE(printed.contains(QStringLiteral("100.00")), whole);
    // The blind print carries a note for the owner in place of the figures.
    QCOMPARE(printed.contains(QStringLiteral("for the owner")), !whole);
    if (who == QLatin1String("cashier + owner PIN")) {
        // The approval served that one look.
        QVERIFY(actor.approval->used());
        // The same actor a second time: its spent approval no longer opens the figures.
        QVERIFY(c.shop.store().shifts().x_report(actor)->blind);
    }
}

void TestCounterControls::every_reprint_is_a_copy_on_the_record_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("recorded"); // the reprint's own row: action|user|approver
    // A return's receipt is no tax invoice: its copy is allowed as a sale receipt's is.
    const QString cashier_alone[] = {"done", "needs owner", "needs owner", "done", "done"};
    // cashier_alone, documents and actions are matched by index, with five entries each, as the
    // loop bound below assumes.
    const char* const documents[]
        = {"receipt", "abbreviated tax invoice", "full tax invoice", "Z report", "return without a receipt"};
    const char* const actions[]
        = {"reprint_receipt", "reprint_tax_invoice", "reprint_tax_invoice", "reprint_z_report", "reprint_return"};
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        // Each document gets one row for each label that takes part on this engine.
        for (int i = 0; i < 5; ++i) {
            const QString action = QString::fromLatin1(actions[i]);
            // Whether the cashier alone may reprint this document; this decides both rows she
            // appears in.
            const bool done = cashier_alone[i] == QLatin1String("done");
            // Names the row "document, who" and fills the document and who columns. Each caller
            // then adds the expected outcome and the record.
            const auto row = [&](const char* who) -> QTestData& {
                return engine_row(engine, QStringLiteral("%1, %2").arg(QLatin1String(documents[i]), QLatin1String(who)))
                    << QString::fromLatin1(documents[i]) << QString::fromLatin1(who);
            };
            // An allowed reprint records the cashier alone. A refused one records nothing.
            row("cashier") << cashier_alone[i] << (done ? action + QStringLiteral("|Nok|") : QString());
            // With the owner's PIN every document prints, and the approver is recorded only where
            // the cashier needed one.
            row("cashier + owner PIN") << "done"
                                       << action + (done ? QStringLiteral("|Nok|") : QStringLiteral("|Nok|Malee"));
            // A locked till, nobody signed in: no copy of anything comes out of it.
            row("nobody") << "not signed in" << QString();
            // The owner and PINs-off rows run on SQLite only.
            if (engine == Engine::SQLite) {
                row("owner") << "done" << action + QStringLiteral("|Malee|");
                row("no PINs") << "done" << action + QStringLiteral("||");
            }
        }
    }
}

void TestCounterControls::every_reprint_is_a_copy_on_the_record()
{
    QFETCH(Engine, engine);
    QFETCH(QString, document);
    QFETCH(QString, who);
    QFETCH(QString, expected);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter c(engine);
    // The tax settings let the tax documents be produced; their values are fixed test text.
    c.shop.set("store_address", "12 Sukhumvit Road, Bangkok 10110");
    c.shop.set("tax_enabled", "1");
    c.shop.set("seller_tax_id", "0105551234567");
    c.shop.set("pos_registration", "E051234567890");
    // Abbreviated mode only in that row and "0" elsewhere, so the full-invoice row issues its own
    // invoice.
    c.shop.set("tax_invoice_mode", document == QLatin1String("abbreviated tax invoice") ? "1" : "0");
    // Loaded after the settings above, so every document below sees them.
    ShopSettings settings = c.shop.store().settings().load();
    c.open_shift(0);
    // Two Water: a sale of 40, paid in cash.
    const std::int64_t sale = c.pay(c.cart_of({{c.water, 2}}), c.shop.access().actor()).id;
    // The invoice book works on the shop's store and its directory.
    FullTaxInvoices invoices(c.shop.store(), QDir(c.shop.root()));
    // Issued under the till alone, before any staff exist, so the issue itself is no reprint.
    if (document == QLatin1String("full tax invoice"))
        invoices.issue(sale, Buyer{QStringLiteral("Siam Trading"), QStringLiteral("1 Silom Road, Bangkok"), {}, {}},
                       settings, c.shop.access().actor());
    CashCount count;
    count.set_quantity(4, 2); // two 20 notes: the sale's 40
    // Counted 40 against a float of 0 plus 40 in sales, so the shift closes balanced and its Z
    // report is number 1.
    c.shop.store().shifts().close(count, c.shop.access().actor());
    std::int64_t goods_back = 0;
    // One Ice returned at 45 without a sale receipt, saved under the till alone.
    if (document == QLatin1String("return without a receipt")) {
        NewReturn request;
        request.lines = {ReturnLineRequest{c.ice, 1, 45.0}};
        request.reason = QStringLiteral("Melted");
        goods_back = ReturnBook(c.shop.store()).save_return(request, c.shop.access().actor()).id;
    }
    // Staff come only now, so all the setup above ran as the till alone and records no reprint.
    c.staff(who);
    const QString before = c.shop.rows(QStringLiteral("SELECT action FROM audit_log WHERE action LIKE 'reprint%'"));
    QCOMPARE(before, QString());

    std::vector<ReceiptLine> lines;
    const QString result = outcome([&] {
        // The approval is always asked for ReprintTaxInvoice. Where the document needs no
        // approval, the recorded approver stays empty.
        const Actor actor = c.actor({Permission::ReprintTaxInvoice});
        if (document == QLatin1String("full tax invoice"))
            lines = invoices.copy_of(sale, settings, actor)->lines;
        else if (document == QLatin1String("Z report"))
            lines = Reprints(c.shop.store()).z_report(1, settings, actor, QDateTime::currentDateTime());
        else if (document == QLatin1String("return without a receipt"))
            lines = Reprints(c.shop.store()).return_receipt(goods_back, settings, actor);
        else
            lines = Reprints(c.shop.store()).receipt(sale, settings, actor);
    });
    QCOMPARE(result, expected);
    // The reprint's own record is checked whether or not it was refused.
    QCOMPARE(c.shop.rows(QStringLiteral("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, '')"
                                        " FROM audit_log WHERE action LIKE 'reprint%'")),
             recorded);
    if (result == QLatin1String("done")) {
        // The copy says so near its head, once, under the document's own title.
        QCOMPARE(int(std::count(lines.begin(), lines.end(), copy_mark())), 1);
        const auto mark = std::find(lines.begin(), lines.end(), copy_mark());
        // It must come within the first twelve lines.
        QVERIFY(mark - lines.begin() < 12);
        if (document == QLatin1String("abbreviated tax invoice"))
            QVERIFY(joined(lines).contains(QStringLiteral("Tax invoice No.: 000001")));
        if (document == QLatin1String("return without a receipt"))
            QCOMPARE(mark[1].left, QStringLiteral("Return #1"));
    }
}

void TestCounterControls::copy_mark_is_printed_in_text_and_image_mode_data()
{
    QTest::addColumn<PrintMode>("mode");
    QTest::addColumn<QString>("document");
    QTest::newRow("receipt, text mode") << PrintMode::Text << "receipt";
    QTest::newRow("receipt, image mode") << PrintMode::Image << "receipt";
    QTest::newRow("Z report, text mode") << PrintMode::Text << "Z report";
    QTest::newRow("Z report, image mode") << PrintMode::Image << "Z report";
}

void TestCounterControls::copy_mark_is_printed_in_text_and_image_mode()
{
    QFETCH(PrintMode, mode);
    QFETCH(QString, document);
    // Paper width in dots; the image comparison relies on this being a multiple of 8.
    constexpr int dots = 384;
    Counter c;
    c.open_shift(0);
    // One Water of 20, paid in cash.
    const std::int64_t sale = c.pay(c.cart_of({{c.water, 1}}), c.shop.access().actor()).id;
    CashCount count;
    // One note at index 4 (a 20, by the earlier test's comment) balances the 20 sale against a
    // float of 0.
    count.set_quantity(4, 1);
    c.shop.store().shifts().close(count, c.shop.access().actor());
    const ShopSettings settings = c.shop.store().settings().load();
    // Both documents come from the reprint book, so both carry the copy mark.
    const std::vector<ReceiptLine> lines = document == QLatin1String("receipt")
        ? Reprints(c.shop.store()).receipt(sale, settings, c.shop.access().actor())
        : Reprints(c.shop.store()).z_report(1, settings, c.shop.access().actor(), QDateTime::currentDateTime());

    FakePrinter fake;
    ReceiptPrinter printer;
    PrinterSettings wired;
    // The fake printer listens on a network address, so the bytes come back to the test.
    wired.kind = PrinterKind::Network;
    wired.address = fake.address();
    wired.paper_dots = dots;
    wired.mode = mode;
    // Printing finishes asynchronously, so the spy waits for the finished signal.
    QSignalSpy finished(&printer, &ReceiptPrinter::finished);
    printer.print_receipt(wired, lines);
    // The spy waits up to 10 seconds for the signal.
    QVERIFY(finished.wait(10000));
    // The first argument of the first signal holds the result; its message is shown if it failed.
    QVERIFY2(finished.at(0).at(0).value<PrintResult>().ok,
             qPrintable(finished.at(0).at(0).value<PrintResult>().message));
    // The raw bytes are parsed into commands so that image mode can be rebuilt from them.
    const std::vector<EscPosCommand> commands = parse_escpos(fake.received());
    if (mode == PrintMode::Text) {
        const QString text = printed_text(fake.received());
        // Text mode must carry the copy mark's text as printed.
        QVERIFY2(text.contains(QStringLiteral("สำเนา / COPY")), qPrintable(text));
    } else {
        // The mark, drawn alone as the receipt draws that line, is on the paper dot for dot.
        const QImage mark = inked_rows(copy_mark(), dots);
        // The mark must draw at least one inked row, or the search below would prove nothing.
        QVERIFY(!mark.isNull());
        // The printed raster image must contain the mark's strip dot for dot.
        QVERIFY(has_strip(raster_image(commands), mark));
    }
}

void TestCounterControls::expense_book_is_read_by_the_owner_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("expected");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        // The cashier alone may not read the expense book.
        engine_row(engine, "cashier") << "cashier"
                                      << "needs owner";
        // With the owner's PIN she may, once.
        engine_row(engine, "cashier with the owner's PIN") << "cashier + owner PIN"
                                                           << "done";
    }
    engine_row(Engine::SQLite, "owner") << "owner"
                                        << "done";
    engine_row(Engine::SQLite, "PINs off") << "no PINs"
                                           << "done";
    engine_row(Engine::SQLite, "nobody signed in") << "nobody"
                                                   << "not signed in";
}

void TestCounterControls::expense_book_is_read_by_the_owner()
{
    QFETCH(Engine, engine);
    QFETCH(QString, who);
    QFETCH(QString, expected);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter c(engine);
    // One expense of 1,500, added before any staff exist.
    c.shop.expense_at(QStringLiteral("2026-03-01 09:00:00"), 1500, QStringLiteral("Rent"), QStringLiteral("March"));
    c.staff(who);
    // Built once, so the check that follows finds this approval already spent.
    const Actor actor = c.actor({Permission::Expenses});
    std::vector<ExpenseRow> rows;
    // The read is refused or done as the row expects.
    QCOMPARE(outcome([&] { rows = c.shop.store().expenses().get_expenses({}, actor); }), expected);
    // Only a done read returns the one expense.
    QCOMPARE(int(rows.size()), expected == QLatin1String("done") ? 1 : 0);
    // An approval is for one look: the next read asks again.
    if (actor.approval)
        QCOMPARE(outcome([&] { c.shop.store().expenses().get_expenses({}, actor); }), QStringLiteral("needs owner"));
    // The books' net profit still counts them, whoever reads the books.
    QCOMPARE(c.shop.store().expenses().total(), 1500.0);
}

void TestCounterControls::drawer_opened_without_a_sale_is_the_owners_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("cashier") << "cashier"
                             << "needs owner"
                             << "";
    QTest::newRow("cashier with the owner's PIN") << "cashier + owner PIN"
                                                  << "done"
                                                  << "Nok|Malee|no sale, shift #1";
    QTest::newRow("owner") << "owner"
                           << "done"
                           << "Malee||no sale, shift #1";
    QTest::newRow("PINs off: the till alone") << "no PINs"
                                              << "done"
                                              << "||no sale, shift #1";
}

void TestCounterControls::drawer_opened_without_a_sale_is_the_owners()
{
    QFETCH(QString, who);
    QFETCH(QString, expected);
    QFETCH(QString, recorded);
    Counter c;
    c.open_shift(0);
    c.staff(who);
    // The actor asks for OpenDrawer; only the approved row carries that approval.
    QCOMPARE(outcome([&] { c.shop.store().shifts().open_drawer(c.actor({Permission::OpenDrawer})); }), expected);
    // Each record holds user, approver and detail; the detail names the open shift, #1.
    QCOMPARE(c.shop.rows(QStringLiteral("SELECT COALESCE(user_name, ''), COALESCE(approved_by_name, ''), detail"
                                        " FROM audit_log WHERE action = 'open_drawer'")),
             recorded);
}

// Runs every slot; the moc include below is needed because this .cpp declares a Q_OBJECT class.
KESTROVA_TEST_MAIN(TestCounterControls)
#include "test_counter_controls.moc"
