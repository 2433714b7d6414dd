// A till on a store server whose connection is lost while the cashier takes the money:
// the server stopped, the connection killed from the server's side, or cut while the sale
// commits. The box and the status line say what failed, the program goes on, the cart and
// the amount typed stay; once the server is back the same confirmation gives the one sale,
// stored once, whether or not the try that failed had stored it.

#include "core/store/catalogue.h"
#include "support/cutting_proxy.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Ends the shop's own connection from the server's side, as an administrator or a
// restarted server does; how many were ended.
long long kill_from_server(TestShop& shop)
{
    auto admin = PostgresDatabase::open(TestServer::admin_config());
    return admin
        ->scalar_int(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                    " WHERE datname = ? AND application_name = 'kestrova'"),
                     {shop.server_database().name()})
        .value_or(0);
}

// How many sales the server holds, read on a connection of its own (the shop's goes
// through the proxy, which may be down).
long long sales_on_server(TestShop& shop)
{
    return PostgresDatabase::open(shop.server_database().config(QStringLiteral("checker")))
        ->scalar_int(QStringLiteral("SELECT COUNT(*) FROM transactions"))
        .value_or(-1);
}

} // namespace

class TestServerFailures : public QObject {
    Q_OBJECT
private slots:
    void connection_lost_while_paying_keeps_the_cart_and_stores_once_data();
    void connection_lost_while_paying_keeps_the_cart_and_stores_once();
};

void TestServerFailures::connection_lost_while_paying_keeps_the_cart_and_stores_once_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("first_line");
    QTest::addColumn<bool>("stored_by_first_try");
    const QString not_saved = QStringLiteral("The sale was not saved: The store server cannot be reached");
    const QString unconfirmed = QStringLiteral("The connection was lost while the sale was being stored, so it is not"
                                               " known whether it was stored: The store server cannot be reached");
    QTest::newRow("server stopped") << "stopped"
                                    << "Sale Not Saved" << not_saved << false;
    QTest::newRow("connection killed from the server's side") << "killed"
                                                              << "Sale Not Saved" << not_saved << false;
    QTest::newRow("cut before the COMMIT reaches the server") << "before commit"
                                                              << "Sale Not Confirmed" << unconfirmed << false;
    QTest::newRow("cut after the server committed") << "after commit"
                                                    << "Sale Not Confirmed" << unconfirmed << true;
}

void TestServerFailures::connection_lost_while_paying_keeps_the_cart_and_stores_once()
{
    QFETCH(QString, how);
    QFETCH(QString, title);
    QFETCH(QString, first_line);
    QFETCH(bool, stored_by_first_try);
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop(Engine::PostgreSQL, "en");
    CuttingProxy proxy;
    shop.reach_server_through(proxy);
    const std::int64_t soap = shop.add({QStringLiteral("Soap"), 20.0, 5, QStringLiteral("8850000000011")});
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* page = find<POSScreen>(&window, "pos_screen");
    scan(page, "8850000000011");
    scan(page, "8850000000011");
    QCOMPARE(cart_lines(page), QStringList{"Soap x2"});

    click(find<QPushButton>(page, "btn_cash"));
    QPointer<PaymentDialog> dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    type_as_person(find<QLineEdit>(dialog, "recv_input"), "50");

    // The connection goes while the customer hands over the money.
    if (how == QLatin1String("stopped")) {
        proxy.set_down(true);
        proxy.cut_all();
    } else if (how == QLatin1String("killed")) {
        QCOMPARE(kill_from_server(shop), 1LL);
    } else {
        proxy.cut_at_next_commit(how == QLatin1String("after commit") ? CuttingProxy::Cut::AfterCommit
                                                                      : CuttingProxy::Cut::BeforeCommit);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^\[Checkout\] Sale not (saved|confirmed): )"));
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(dialog, "confirm_btn"));
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::last().title, title);
    const QString text = MessageBox::last().text;
    QVERIFY2(text.startsWith(first_line + " (stopped, or the network to it is down).\n")
                 && text.endsWith(title == QLatin1String("Sale Not Saved")
                                      ? "\nThe cart is unchanged; please try again."
                                      : "\nThe cart is unchanged: confirm the payment again once the store can be"
                                        " reached. The sale is never stored twice."),
             qPrintable(text));
    const QString status = find<QStatusBar>(&window, "status_line")->currentMessage();
    QVERIFY2(status.contains(title == QLatin1String("Sale Not Saved") ? "Sale not saved" : "Sale not confirmed")
                 && status.contains("The store server cannot be reached"),
             qPrintable(status));
    // The program goes on with the cart, the total and the amount typed.
    QVERIFY(window.isVisible());
    QCOMPARE(cart_lines(page), QStringList{"Soap x2"});
    QCOMPARE(totals(page), (QStringList{"฿ 40.00", "฿ 0.00", "฿ 40.00"}));
    QCOMPARE(sale_banner(page), QString());
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(find<QLineEdit>(dialog, "recv_input")->text(), QStringLiteral("50"));
    QCOMPARE(sales_on_server(shop), stored_by_first_try ? 1LL : 0LL);

    // The server is back: the same confirmation gives the one sale.
    proxy.set_down(false);
    click(find<QPushButton>(dialog, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), WAIT_MS);
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(shop.count("transactions"), 1);
    const QString id = shop.scalar("SELECT id FROM transactions");
    QString banner = QStringLiteral("✓  Sale #%1 saved!   Total: ฿40.00   Change: ฿10.00").arg(id);
    if (stored_by_first_try)
        banner += "\nThe first try had stored this sale before the connection broke: it is stored once.";
    QCOMPARE(sale_banner(page), banner);
    QCOMPARE(shop.rows("SELECT total, received, change_given FROM transactions"), QStringLiteral("40|50|10"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(soap)), QStringLiteral("3"));
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM stock_logs WHERE reason = 'sale'"), QStringLiteral("1"));
    QVERIFY(shop.receipt_text(id.toLongLong()).contains("Receipt #" + id));
    QCOMPARE(cart_lines(page), QStringList());
}

KESTROVA_TEST_MAIN(TestServerFailures)
#include "test_server_failures.moc"
