#include "core/database.h"
#include "core/money.h"
#include "core/translation.h"
#include "support/modal.h"
#include "support/box_watcher.h"
#include "support/sales_page.h"
#include "support/store_fixture.h"
#include "ui/payment_dialog.h"
#include "ui/pos_screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>

using namespace kestrova;
using kestrova::testing::BoxWatcher;
using kestrova::testing::TempStore;
using kestrova::testing::cart_lines;
using kestrova::testing::click;
using kestrova::testing::quick_button;
using kestrova::testing::totals;

namespace {

// What the payment dialog showed when it came up.
struct PaymentSeen {
    bool opened = false;
    QString payment_type;
    double total = -1;
    QStringList quick_amounts;
};

// Schedules what the cashier does in the payment dialog that the next click opens.
void in_payment_dialog(PaymentSeen* seen, std::function<void(PaymentDialog*)> act)
{
    kestrova::testing::when_modal([seen, act](QWidget* widget) {
        auto* dialog = qobject_cast<PaymentDialog*>(widget);
        if (!dialog)
            qFatal("The modal widget is not the payment dialog: %s", widget->metaObject()->className());
        seen->opened = true;
        seen->payment_type = dialog->payment_type;
        seen->total = dialog->total;
        for (QPushButton* button : dialog->quick_buttons)
            seen->quick_amounts << button->text();
        act(dialog);
    });
}


std::function<void(PaymentDialog*)> confirm_with(const QString& quick_amount = QString())
{
    return [quick_amount](PaymentDialog* dialog) {
        for (QPushButton* button : dialog->quick_buttons) {
            if (button->text() == quick_amount)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTest::mouseClick(dialog->confirm_btn, Qt::LeftButton);
    };
}

std::int64_t add(const QString& name, double price, std::int64_t stock)
{
    ProductData data;
    data.name = name;
    data.price = price;
    data.stock = stock;
    return add_product(data);
}




int count_rows(const TempStore& store, const char* table)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

QString read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestCheckout : public QObject {
    Q_OBJECT
private slots:
    void empty_cart_opens_no_dialog_data();
    void empty_cart_opens_no_dialog();
    void completed_sale_is_stored_and_the_page_reset_data();
    void completed_sale_is_stored_and_the_page_reset();
    void leftover_discount_makes_a_free_sale();
    void unaccepted_dialog_leaves_everything_as_it_was_data();
    void unaccepted_dialog_leaves_everything_as_it_was();
    void unreadable_vat_rate_stops_before_the_dialog();
    void unwritable_receipt_still_confirms_and_resets();
    void unsaved_sale_is_reported_and_the_cart_kept();
};

void TestCheckout::empty_cart_opens_no_dialog_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("Thai") << "th" << "ตะกร้าสินค้า" << "กรุณาเลือกสินค้าลงตะกร้าก่อน";
    QTest::newRow("English") << "en" << "Cart" << "Add items before checkout.";
}

void TestCheckout::empty_cart_opens_no_dialog()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, text);
    TempStore store;
    set_lang(language);
    POSScreen page;
    for (QPushButton* button : {page.btn_cash, page.btn_qr}) {
        BoxWatcher watcher(QMessageBox::Ok, BoxWatcher::RejectOtherDialogs);
        click(button);
        QCOMPARE(watcher.count, 1);
        QCOMPARE(watcher.dialogs, 0);
        QCOMPARE(watcher.title, title);
        QCOMPARE(watcher.text, text);
    }
    QCOMPARE(count_rows(store, "transactions"), 0);
}

void TestCheckout::completed_sale_is_stored_and_the_page_reset_data()
{
    QTest::addColumn<QString>("payment_type");
    QTest::addColumn<QString>("tax_enabled");
    QTest::addColumn<QString>("tax_rate");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("quick_amount");   // empty: confirm the pre-filled total
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("change");
    QTest::addColumn<QString>("confirmation");

    QTest::newRow("cash, VAT off") << "cash" << "0" << "7" << 100.0 << 1 << "" << 0.0 << 100.0 << 100.0 << 0.0
                                   << "Sale #1 saved!\nTotal: ฿100.00\nChange: ฿0.00";
    QTest::newRow("VAT off ignores the rate") << "cash" << "0" << "10" << 25.0 << 4 << "" << 0.0 << 100.0 << 100.0
                                              << 0.0 << "Sale #1 saved!\nTotal: ฿100.00\nChange: ฿0.00";
    QTest::newRow("cash, VAT 7 on 100, 500 received")
        << "cash" << "1" << "7" << 100.0 << 1 << "฿ 500" << 7.0 << 107.0 << 500.0 << 393.0
        << "Sale #1 saved!\nTotal: ฿107.00\nChange: ฿393.00";
    QTest::newRow("PromptPay, VAT 7 on 100") << "promptpay" << "1" << "7" << 50.0 << 2 << "" << 7.0 << 107.0
                                             << 107.0 << 0.0 << "Sale #1 saved!\nTotal: ฿107.00";
    QTest::newRow("12.50 at 7 is 0.875, to 0.88") << "promptpay" << "1" << "7" << 12.5 << 1 << "" << 0.88 << 13.38
                                                  << 13.38 << 0.0 << "Sale #1 saved!\nTotal: ฿13.38";
    QTest::newRow("1.50 at 7 lies below 0.105, to 0.10") << "cash" << "1" << "7" << 0.75 << 2 << "" << 0.1 << 1.6
                                                         << 1.6 << 0.0
                                                         << "Sale #1 saved!\nTotal: ฿1.60\nChange: ฿0.00";
    QTest::newRow("107.50 at 7 lies above 7.525, to 7.53")
        << "promptpay" << "1" << "7" << 107.5 << 1 << "" << 7.53 << 115.03 << 115.03 << 0.0
        << "Sale #1 saved!\nTotal: ฿115.03";
    QTest::newRow("1.25 at 10 is 0.125, to even 0.12") << "promptpay" << "1" << "10" << 1.25 << 1 << "" << 0.12
                                                       << 1.37 << 1.37 << 0.0 << "Sale #1 saved!\nTotal: ฿1.37";
    QTest::newRow("thousands in the confirmation")
        << "cash" << "0" << "7" << 1234.5 << 1 << "฿ 2,000" << 0.0 << 1234.5 << 2000.0 << 765.5
        << "Sale #1 saved!\nTotal: ฿1,234.50\nChange: ฿765.50";
}

void TestCheckout::completed_sale_is_stored_and_the_page_reset()
{
    QFETCH(QString, payment_type);
    QFETCH(QString, tax_enabled);
    QFETCH(QString, tax_rate);
    QFETCH(double, price);
    QFETCH(int, quantity);
    QFETCH(QString, quick_amount);
    QFETCH(double, tax);
    QFETCH(double, total);
    QFETCH(double, received);
    QFETCH(double, change);
    QFETCH(QString, confirmation);
    TempStore store;
    set_setting(QStringLiteral("tax_enabled"), tax_enabled);
    set_setting(QStringLiteral("tax_rate"), tax_rate);
    set_setting(QStringLiteral("promptpay_id"), QStringLiteral("0812345678"));
    // The whole stock goes in this sale.
    const std::int64_t tea = add(QStringLiteral("Tea"), price, quantity);
    add(QStringLiteral("Water"), 7.0, 50);
    POSScreen page;
    page.show();
    for (int i = 0; i < quantity; ++i)
        click(quick_button(page, QStringLiteral("Tea")));
    QTest::keyClicks(page.search_input, QStringLiteral("wat"));
    QPointer<QPushButton> old_button = quick_button(page, QStringLiteral("Tea"));

    PaymentSeen seen;
    in_payment_dialog(&seen, confirm_with(quick_amount));
    BoxWatcher boxes;
    click(payment_type == QLatin1String("cash") ? page.btn_cash : page.btn_qr);

    QVERIFY(seen.opened);
    QCOMPARE(seen.payment_type, payment_type);
    QCOMPARE(seen.total, total);

    // The sale, whole.
    const std::vector<TransactionRow> sales = get_transactions();
    QCOMPARE(sales.size(), size_t(1));
    const TransactionRow& sale = sales[0];
    QCOMPARE(sale.id, std::int64_t(1));
    QCOMPARE(sale.subtotal, price * quantity);
    QCOMPARE(sale.discount, 0.0);
    QCOMPARE(sale.tax, tax);
    QCOMPARE(sale.total, total);
    QCOMPARE(sale.payment_type, payment_type);
    QCOMPARE(sale.received, received);
    QVERIFY2(sale.change_given == change, qPrintable(QString::number(sale.change_given, 'g', 17)));
    QCOMPARE(sale.note.value_or(QStringLiteral("NULL")), QString());
    const std::vector<TransactionItemRow> lines = get_transaction_items(sale.id);
    QCOMPARE(lines.size(), size_t(1));
    QCOMPARE(lines[0].product_id, tea);
    QCOMPARE(lines[0].quantity, std::int64_t(quantity));
    QCOMPARE(lines[0].unit_price, price);
    QCOMPARE(lines[0].subtotal, price * quantity);
    QCOMPARE(store.scalar(QStringLiteral("SELECT change || ' ' || reason FROM stock_logs WHERE product_id = %1").arg(tea)),
             QStringLiteral("%1 sale").arg(-quantity));
    QCOMPARE(get_product_by_id(tea)->stock, std::int64_t(0));

    // Its receipt file.
    const QString receipt = read_file(QDir(store.receipts_dir()).filePath(QStringLiteral("receipt_1.txt")));
    QVERIFY(receipt.contains(QStringLiteral("Receipt #1 ")));
    QVERIFY(receipt.contains(payment_type.toUpper() + QStringLiteral("\n")));
    QVERIFY(receipt.contains(QStringLiteral("TOTAL:")));
    QVERIFY(receipt.contains(format_money(total) + QStringLiteral(" THB\n")));
    QCOMPARE(receipt.contains(QStringLiteral("Received:")), payment_type == QLatin1String("cash"));

    // The confirmation: an English body under a title in the page's language.
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.title, QStringLiteral("บันทึกรายการขายสำเร็จ!"));
    QCOMPARE(boxes.text, confirmation);
    QCOMPARE(boxes.icon, QMessageBox::Information);

    // Ready for the next customer; the search is left as it was.
    QVERIFY(page.cart.empty());
    QCOMPARE(page.discount, 0.0);
    QCOMPARE(page.cart_table->rowCount(), 0);
    QCOMPARE(totals(page), (QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"}));
    QCOMPARE(page.search_input->text(), QStringLiteral("wat"));
    QVERIFY(page.search_results->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_button.isNull());
    // The rebuilt grid knows the stock after the sale.
    click(quick_button(page, QStringLiteral("Tea")));
    QCOMPARE(boxes.count, 2);
    QCOMPARE(boxes.text, QStringLiteral("Tea is out of stock."));
    QVERIFY(page.cart.empty());
}

void TestCheckout::leftover_discount_makes_a_free_sale()
{
    TempStore store;
    set_setting(QStringLiteral("tax_enabled"), QStringLiteral("1"));
    add(QStringLiteral("Big"), 50.0, 5);
    add(QStringLiteral("Small"), 30.0, 5);
    POSScreen page;
    page.show();
    click(quick_button(page, QStringLiteral("Big")));
    click(quick_button(page, QStringLiteral("Small")));
    kestrova::testing::when_modal([](QWidget* widget) {
        auto* input = qobject_cast<QInputDialog*>(widget);
        QVERIFY(input);
        input->setDoubleValue(50.0);
        input->accept();
    });
    click(page.disc_btn);
    click(qobject_cast<QPushButton*>(page.cart_table->cellWidget(0, 4)));
    QCOMPARE(totals(page), (QStringList{"฿ 30.00", "฿ 50.00", "฿ 0.00"}));

    PaymentSeen seen;
    in_payment_dialog(&seen, confirm_with());
    BoxWatcher boxes;
    click(page.btn_cash);
    QCOMPARE(seen.total, 0.0);
    QCOMPARE(seen.quick_amounts, QStringList{"฿ 0"});
    QCOMPARE(boxes.text, QStringLiteral("Sale #1 saved!\nTotal: ฿0.00\nChange: ฿0.00"));

    const std::vector<TransactionRow> sales = get_transactions();
    QCOMPARE(sales.size(), size_t(1));
    QCOMPARE(sales[0].subtotal, 30.0);
    QCOMPARE(sales[0].discount, 50.0);
    QCOMPARE(sales[0].tax, 0.0);
    QCOMPARE(sales[0].total, 0.0);
    QCOMPARE(sales[0].received, 0.0);
    QCOMPARE(sales[0].change_given, 0.0);
    QCOMPARE(page.discount, 0.0);
}

void TestCheckout::unaccepted_dialog_leaves_everything_as_it_was_data()
{
    QTest::addColumn<QString>("payment_type");
    QTest::addColumn<QString>("how");
    QTest::newRow("cash, cancel button") << "cash" << "button";
    QTest::newRow("cash, Escape") << "cash" << "escape";
    QTest::newRow("cash, window closed") << "cash" << "close";
    QTest::newRow("PromptPay, cancel button") << "promptpay" << "button";
    QTest::newRow("PromptPay, Escape") << "promptpay" << "escape";
}

void TestCheckout::unaccepted_dialog_leaves_everything_as_it_was()
{
    QFETCH(QString, payment_type);
    QFETCH(QString, how);
    TempStore store;
    const std::int64_t soap = add(QStringLiteral("Soap"), 20.0, 5);
    add(QStringLiteral("Rice"), 45.0, 5);
    POSScreen page;
    page.show();
    click(quick_button(page, QStringLiteral("Soap")));
    click(quick_button(page, QStringLiteral("Soap")));
    click(quick_button(page, QStringLiteral("Rice")));
    page.discount = 5.0;
    page._update_totals();
    const QStringList totals_before = totals(page);
    QPointer<QPushButton> old_button = quick_button(page, QStringLiteral("Soap"));

    PaymentSeen seen;
    in_payment_dialog(&seen, [how](PaymentDialog* dialog) {
        if (how == QLatin1String("button"))
            QTest::mouseClick(dialog->cancel_btn, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    BoxWatcher boxes;
    click(payment_type == QLatin1String("cash") ? page.btn_cash : page.btn_qr);
    QVERIFY(seen.opened);
    QCOMPARE(seen.total, 80.0);

    QCOMPARE(boxes.count, 0);
    QCOMPARE(count_rows(store, "transactions"), 0);
    QCOMPARE(count_rows(store, "transaction_items"), 0);
    QCOMPARE(count_rows(store, "stock_logs"), 0);
    QCOMPARE(get_product_by_id(soap)->stock, std::int64_t(5));
    QVERIFY(!QFileInfo::exists(store.receipts_dir()));
    QCOMPARE(cart_lines(page), (QStringList{"Soap x2", "Rice x1"}));
    QCOMPARE(page.discount, 5.0);
    QCOMPARE(totals(page), totals_before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old_button.isNull());

    // The same cart can be paid on the next attempt.
    PaymentSeen again;
    in_payment_dialog(&again, confirm_with());
    click(payment_type == QLatin1String("cash") ? page.btn_cash : page.btn_qr);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(count_rows(store, "transactions"), 1);
    QCOMPARE(get_product_by_id(soap)->stock, std::int64_t(3));
}

void TestCheckout::unreadable_vat_rate_stops_before_the_dialog()
{
    TempStore store;
    // Read and refused even with VAT off.
    set_setting(QStringLiteral("tax_rate"), QStringLiteral("seven"));
    add(QStringLiteral("Soap"), 20.0, 5);
    POSScreen page;
    click(quick_button(page, QStringLiteral("Soap")));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(R"(^\[Checkout\] .*"seven".*not a number)")));
    BoxWatcher watcher(QMessageBox::Ok, BoxWatcher::RejectOtherDialogs);
    click(page.btn_cash);
    QCOMPARE(watcher.dialogs, 0);
    QCOMPARE(watcher.count, 0);
    QCOMPARE(count_rows(store, "transactions"), 0);
    QCOMPARE(cart_lines(page), QStringList{"Soap x1"});
}

void TestCheckout::unwritable_receipt_still_confirms_and_resets()
{
    TempStore store;
    // A plain file where the receipts folder belongs.
    {
        QFile blocker(store.receipts_dir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    const std::int64_t soap = add(QStringLiteral("Soap"), 20.0, 5);
    POSScreen page;
    page.show();
    click(quick_button(page, QStringLiteral("Soap")));
    page.discount = 2.0;
    QPointer<QPushButton> old_button = quick_button(page, QStringLiteral("Soap"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(R"(^\[Checkout\] Receipt of sale #1 not written: )")));
    PaymentSeen seen;
    in_payment_dialog(&seen, confirm_with(QStringLiteral("฿ 20")));
    BoxWatcher boxes;
    click(page.btn_cash);

    // Stored, and said so, with the warning beside it.
    QCOMPARE(count_rows(store, "transactions"), 1);
    QCOMPARE(count_rows(store, "transaction_items"), 1);
    QCOMPARE(get_product_by_id(soap)->stock, std::int64_t(4));
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.title, QStringLiteral("บันทึกรายการขายสำเร็จ!"));
    QCOMPARE(boxes.icon, QMessageBox::Warning);
    QVERIFY2(boxes.text.startsWith(QStringLiteral("Sale #1 saved!\nTotal: ฿18.00\nChange: ฿2.00\n\n")),
             qPrintable(boxes.text));
    QVERIFY(boxes.text.contains(QStringLiteral("เขียนไฟล์ใบเสร็จไม่สำเร็จ")));
    QVERIFY(boxes.text.contains(QStringLiteral("หน้ารายงาน")));

    // The page is ready for the next customer, so the sale cannot be rung up twice.
    QVERIFY(page.cart.empty());
    QCOMPARE(page.discount, 0.0);
    QCOMPARE(totals(page), (QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_button.isNull());
    QCOMPARE(quick_button(page, QStringLiteral("Soap"))->text(), QStringLiteral("Soap\n฿20"));
    QVERIFY(QFileInfo(store.receipts_dir()).isFile());
}

void TestCheckout::unsaved_sale_is_reported_and_the_cart_kept()
{
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    const std::int64_t soap = add(QStringLiteral("Soap"), 20.0, 5);
    POSScreen page;
    page.show();
    click(quick_button(page, QStringLiteral("Soap")));
    click(quick_button(page, QStringLiteral("Soap")));
    page.discount = 3.0;
    page._update_totals();
    QPointer<QPushButton> old_button = quick_button(page, QStringLiteral("Soap"));

    // Another connection holds the write lock until the store gives up waiting (5 s).
    SQLite::Database holder(store.db_file().toStdString(), SQLite::OPEN_READWRITE);
    holder.exec("BEGIN IMMEDIATE");

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(R"(^\[Checkout\] Sale not saved: .*locked)")));
    PaymentSeen seen;
    in_payment_dialog(&seen, confirm_with());
    BoxWatcher boxes;
    click(page.btn_cash);
    holder.exec("ROLLBACK");

    QVERIFY(seen.opened);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.icon, QMessageBox::Critical);
    QCOMPARE(boxes.title, QStringLiteral("Sale Not Saved"));
    QVERIFY2(boxes.text.startsWith(QStringLiteral("The sale was not saved: ")), qPrintable(boxes.text));
    QVERIFY2(boxes.text.contains(QStringLiteral("locked")), qPrintable(boxes.text));

    QCOMPARE(count_rows(store, "transactions"), 0);
    QCOMPARE(count_rows(store, "transaction_items"), 0);
    QCOMPARE(count_rows(store, "stock_logs"), 0);
    QCOMPARE(get_product_by_id(soap)->stock, std::int64_t(5));
    QVERIFY(!QFileInfo::exists(store.receipts_dir()));
    QCOMPARE(cart_lines(page), QStringList{"Soap x2"});
    QCOMPARE(page.discount, 3.0);
    QCOMPARE(totals(page), (QStringList{"฿ 40.00", "฿ 3.00", "฿ 37.00"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old_button.isNull());
}

QTEST_MAIN(TestCheckout)
#include "test_checkout.moc"
