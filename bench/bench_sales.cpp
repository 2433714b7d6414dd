// The sales page on the full catalogue: a scanned code reaching the cart with its totals,
// and a whole checkout as the cashier does it (the cash button, the payment dialog's
// confirm, the sale stored, the receipt written, the page reset with the sale shown on
// it, the quick grid rebuilt).

#include "bench.h"
#include "bench_widgets.h"

#include "core/shop_context.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "ui/feedback/message_box.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/sales/scan_gate.h"
#include "ui/sales/split_payment_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace kestrova::bench {

namespace {

// Lets the page lay out and paint what changed, as the screen would before the next frame.
void settle(QWidget& page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    named<QAbstractItemView>(page, "cart_table")->viewport()->repaint();
    named<QLabel>(page, "lbl_total")->repaint();
}

std::vector<QString> barcodes_in_stock(Store& store, int count, int min_stock)
{
    return store.read([&](SqlDatabase& db) {
        auto rows = db.query(QStringLiteral("SELECT barcode FROM products WHERE active = 1 AND stock >= ?"
                                            " AND barcode IS NOT NULL ORDER BY id LIMIT ?"),
                             {std::int64_t(min_stock), std::int64_t(count)});
        std::vector<QString> codes;
        while (rows->next())
            codes.push_back(rows->text(0));
        return codes;
    });
}

std::int64_t count_sales(Store& store)
{
    return store.read(
        [](SqlDatabase& db) { return *db.scalar_int(QStringLiteral("SELECT COUNT(*) FROM transactions")); });
}

// A keyboard-wedge scanner: the code's keys, then Enter, into what has the focus.
void scan_keys(const QString& code)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        throw std::runtime_error("nothing has the keyboard focus for the scanner's keys");
    for (const QChar ch : code) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(focused, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(focused, &enter);
}

SplitPaymentDialog* shown_split_dialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<SplitPaymentDialog*>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    throw std::runtime_error("the split button opened no dialog of parts");
}

PaymentDialog* shown_payment_dialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<PaymentDialog*>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    throw std::runtime_error("the cash button opened no payment dialog");
}

int quick_buttons(const QWidget& page)
{
    int count = 0;
    for (const QPushButton* button : page.findChildren<QPushButton*>(QStringLiteral("quick_button")))
        count += button->isVisibleTo(&page) ? 1 : 0;
    return count;
}

void run_sales(const Context& c)
{
    const int n = c.size.repeats;
    Store& store = *c.store;

    POSScreen page(*c.shop);
    page.resize(920, 680);
    page.show();
    // The scanner is heard wherever the focus is on the page, but for the search field. The
    // offscreen platform leaves no window active once a dialog has closed, so the page
    // takes the keyboard back as a window manager would give it.
    const auto take_keyboard = [&page] {
        page.activateWindow();
        if (!QTest::qWaitForWindowActive(&page))
            throw std::runtime_error("the sales page never became the active window");
        page.setFocus();
        QApplication::processEvents();
    };
    take_keyboard();
    print_figure(QStringLiteral("quick buttons"), QString::number(quick_buttons(page)));

    const std::vector<QString> codes = barcodes_in_stock(store, 2 * n + 5, std::max(100, n + 1));
    if (codes.size() < std::size_t(2 * n + 5)) {
        print_figure(QStringLiteral("skipped"), QStringLiteral("too few products in stock"));
        return;
    }
    auto* scanner = page.findChild<ScanGate*>();
    if (!scanner)
        throw std::runtime_error("the sales page has no scan gate");

    // A code of a product not yet in the cart: a new line, the table and totals redrawn.
    std::size_t next = 0;
    measure(QStringLiteral("scanned code to cart, totals shown (gate's signal)"), n, [&] {
        emit scanner->scanned_on_page(codes[next++]);
        settle(page);
    });
    measure(QStringLiteral("scanned keys + Enter to cart, totals shown"), n, [&] {
        scan_keys(codes[next++]);
        settle(page);
    });
    print_figure(QStringLiteral("cart lines after the scans (expected %1)").arg(2 * n),
                 QString::number(page.cart().size()));
    print_figure(QStringLiteral("payable after the scans"), named<QLabel>(page, "lbl_total")->text());
    if (int(page.cart().size()) != 2 * n)
        throw std::runtime_error("a scanned code did not reach the cart");

    // Clearing the cart as the cashier does: the button, then Yes.
    MessageBox::set_next_answer(MessageBox::Yes);
    QTest::mouseClick(named<QPushButton>(page, "btn_clear"), Qt::LeftButton);
    settle(page);
    if (!page.cart().empty())
        throw std::runtime_error("the clear button left the cart filled");

    // Five lines, as a typical basket, scanned before each run; each run stores one sale of them.
    const std::vector<QString> basket(codes.begin() + std::ptrdiff_t(next), codes.begin() + std::ptrdiff_t(next + 5));
    const auto ring_up = [&] {
        take_keyboard();
        for (const QString& code : basket)
            scan_keys(code);
        settle(page);
        if (std::size_t(page.cart().size()) != basket.size())
            throw std::runtime_error("the basket did not reach the cart");
    };

    ring_up();
    measure(QStringLiteral("  of which opening the payment dialog (cash), then Cancel"), n, [&] {
        QTest::mouseClick(named<QPushButton>(page, "btn_cash"), Qt::LeftButton);
        QTest::mouseClick(named<QPushButton>(*shown_payment_dialog(), "cancel_btn"), Qt::LeftButton);
        settle(page);
    });

    const std::int64_t sales_before = count_sales(store);
    const QDir receipts(QDir(c.root).filePath(QStringLiteral("receipts")));
    const qsizetype receipts_before = receipts.entryList(QDir::Files).size();
    const int boxes_before = MessageBox::last().count;
    measure(
        QStringLiteral("checkout: cash button, confirm, store, receipt, reset, quick grid"), n,
        [&] {
            QTest::mouseClick(named<QPushButton>(page, "btn_cash"), Qt::LeftButton);
            QTest::mouseClick(named<QPushButton>(*shown_payment_dialog(), "confirm_btn"), Qt::LeftButton);
            settle(page);
        },
        [&] {
            if (page.cart().empty())
                ring_up();
        });
    const std::int64_t stored = count_sales(store) - sales_before;
    print_figure(QStringLiteral("sales stored by the checkout runs"), QString::number(stored));
    print_figure(QStringLiteral("receipt files written"),
                 QString::number(receipts.entryList(QDir::Files).size() - receipts_before));
    // Each stored sale is shown on the page, and no box stands in the next customer's way.
    const QLabel* banner = named<QLabel>(page, "sale_banner");
    if (stored != n || MessageBox::last().count != boxes_before || banner->isHidden()
        || !banner->text().contains(QStringLiteral("Sale #")))
        throw std::runtime_error("a checkout did not end in a stored sale shown on the page: "
                                 + MessageBox::last().text.toStdString());

    // The same basket paid in two parts: 10 baht in cash, the rest by PromptPay, its code
    // drawn and its money confirmed, then the sale.
    store.settings().set_setting(QStringLiteral("promptpay_id"), QStringLiteral("0812345678"));
    const std::int64_t split_before = count_sales(store);
    measure(
        QStringLiteral("checkout in parts: split button, cash part, PromptPay part (code), confirm, store, receipt,"
                       " reset"),
        n,
        [&] {
            QTest::mouseClick(named<QPushButton>(page, "btn_split"), Qt::LeftButton);
            SplitPaymentDialog& dialog = *shown_split_dialog();
            auto* amount = named<QLineEdit>(dialog, "part_amount_input");
            amount->setText(QStringLiteral("10"));
            QTest::mouseClick(named<QPushButton>(dialog, "add_cash_part_btn"), Qt::LeftButton);
            QTest::mouseClick(named<QPushButton>(dialog, "add_qr_part_btn"), Qt::LeftButton);
            QTest::mouseClick(named<QPushButton>(dialog, "part_qr_received_btn"), Qt::LeftButton);
            QTest::mouseClick(named<QPushButton>(dialog, "confirm_btn"), Qt::LeftButton);
            settle(page);
        },
        [&] {
            if (page.cart().empty())
                ring_up();
        });
    const std::int64_t split_stored = count_sales(store) - split_before;
    const std::int64_t parts = store.read(
        [](SqlDatabase& db) { return *db.scalar_int(QStringLiteral("SELECT COUNT(*) FROM sale_tenders")); });
    print_figure(QStringLiteral("sales stored in parts (parts stored)"),
                 QStringLiteral("%1 (%2)").arg(split_stored).arg(parts));
    if (split_stored != n || parts < 2 * n || MessageBox::last().count != boxes_before)
        throw std::runtime_error("a checkout in parts did not end in a stored sale: "
                                 + MessageBox::last().text.toStdString());
}

} // namespace

static Register reg(QStringLiteral("sales"), run_sales);

} // namespace kestrova::bench
