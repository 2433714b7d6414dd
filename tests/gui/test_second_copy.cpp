// A second copy of the program holds the store's write lock while the cashier checks
// out: the sale waits out the busy time-out, the cashier is told it was not saved and
// keeps the cart; once the other copy lets go, the same checkout stores the sale once.

#include "core/database.h"
#include "support/modal_driver.h"
#include "support/store_fixture.h"
#include "ui/payment_dialog.h"
#include "ui/pos_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using kestrova::testing::ModalDriver;
using kestrova::testing::TempStore;

namespace {


QStringList cart_lines(const POSScreen& page)
{
    QStringList lines;
    for (const CartItem& line : page.cart)
        lines << QStringLiteral("%1 x%2").arg(line.name).arg(line.quantity);
    return lines;
}

long long count_of(const TempStore& store, const QString& table)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

} // namespace

class TestSecondCopy : public QObject {
    Q_OBJECT
private slots:
    void checkout_during_a_lock_keeps_the_cart_then_stores_once_data();
    void checkout_during_a_lock_keeps_the_cart_then_stores_once();
};

void TestSecondCopy::checkout_during_a_lock_keeps_the_cart_then_stores_once_data()
{
    QTest::addColumn<QString>("payment_type");
    QTest::addColumn<bool>("holder_crashes");
    QTest::newRow("cash, the other copy finishes") << "cash" << false;
    QTest::newRow("PromptPay, the other copy is killed") << "promptpay" << true;
}

void TestSecondCopy::checkout_during_a_lock_keeps_the_cart_then_stores_once()
{
    QFETCH(QString, payment_type);
    QFETCH(bool, holder_crashes);
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    set_setting(QStringLiteral("promptpay_id"), QStringLiteral("0812345678"));
    ProductData cola;
    cola.name = QStringLiteral("Cola");
    cola.price = 15.0;
    cola.stock = 10;
    cola.barcode = QStringLiteral("8850001");
    const std::int64_t cola_id = add_product(cola);
    ProductData rice = cola;
    rice.name = QStringLiteral("Rice");
    rice.price = 40.0;
    rice.barcode = QStringLiteral("8850002");
    const std::int64_t rice_id = add_product(rice);

    POSScreen page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ModalDriver driver;
    for (const char* code : {"8850001", "8850001", "8850002"}) {
        QTest::keyClicks(page.search_input, QString::fromLatin1(code));
        QTest::keyClick(page.search_input, Qt::Key_Return);
    }
    driver.input_value = 5.0;
    QTest::mouseClick(page.disc_btn, Qt::LeftButton);
    const QStringList cart_before{"Cola x2", "Rice x1"};
    QCOMPARE(cart_lines(page), cart_before);
    QCOMPARE(page.discount, 5.0);
    const QString total_before = page.lbl_total->text();

    QProcess holder;
    holder.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lock_holder")),
                 {store.db_file()});
    QVERIFY2(holder.waitForReadyRead(10000), qPrintable(holder.errorString()));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    QPushButton* pay = payment_type == QLatin1String("cash") ? page.btn_cash : page.btn_qr;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(pay, Qt::LeftButton);
    QVERIFY2(clock.elapsed() >= 4500, "the checkout did not wait for the other copy");
    QCOMPARE(driver.payment_dialogs, 1);
    QCOMPARE(driver.box_titles, QStringList{"Sale Not Saved"});
    QVERIFY2(driver.box_texts.value(0).contains(QLatin1String("not saved"))
                 && driver.box_texts.value(0).contains(QLatin1String("locked")),
             qPrintable(driver.box_texts.value(0)));
    // Nothing of the sale is stored, and the cashier still has it in hand.
    QCOMPARE(cart_lines(page), cart_before);
    QCOMPARE(page.discount, 5.0);
    QCOMPARE(page.lbl_total->text(), total_before);
    QCOMPARE(count_of(store, QStringLiteral("transactions")), 0LL);
    QCOMPARE(count_of(store, QStringLiteral("transaction_items")), 0LL);
    QCOMPARE(count_of(store, QStringLiteral("stock_logs")), 0LL);
    QCOMPARE(get_product_by_id(cola_id)->stock, 10);
    QVERIFY(!QFileInfo::exists(store.receipts_dir()));

    if (holder_crashes) {
        holder.kill();
    } else {
        holder.write("release\n");
        holder.closeWriteChannel();
    }
    QVERIFY(holder.waitForFinished(10000));

    driver.box_titles.clear();
    driver.box_texts.clear();
    QTest::mouseClick(pay, Qt::LeftButton);
    QCOMPARE(driver.payment_dialogs, 2);
    QCOMPARE(driver.box_titles, QStringList{"Transaction Saved!"});
    QVERIFY2(driver.box_texts.value(0).startsWith(QStringLiteral("Sale #1 saved!\nTotal: ฿65.00")),
             qPrintable(driver.box_texts.value(0)));
    QVERIFY(page.cart.empty());
    QCOMPARE(page.discount, 0.0);
    QCOMPARE(count_of(store, QStringLiteral("transactions")), 1LL);
    QCOMPARE(store.scalar(QStringLiteral("SELECT payment_type || ' ' || subtotal || ' ' || discount || ' ' || total"
                                         " FROM transactions")),
             payment_type + QStringLiteral(" 70.0 5.0 65.0"));
    QCOMPARE(count_of(store, QStringLiteral("transaction_items")), 2LL);
    QCOMPARE(count_of(store, QStringLiteral("stock_logs")), 2LL);
    QCOMPARE(get_product_by_id(cola_id)->stock, 8);
    QCOMPARE(get_product_by_id(rice_id)->stock, 9);
    QVERIFY(QFileInfo::exists(QDir(store.receipts_dir()).filePath(QStringLiteral("receipt_1.txt"))));
    // The other copy's unfinished write did not come through with it.
    QCOMPARE(count_of(store, QStringLiteral("expenses")), 0LL);
}

QTEST_MAIN(TestSecondCopy)
#include "test_second_copy.moc"
