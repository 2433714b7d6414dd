// Takes screenshots of every page and dialog of the program as a person sees them, on a
// screen of a given size, in Thai and then in English after a live switch, and says
// whether each window fits the screen less a taskbar. Run it under a real X server:
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tests/screen_tour <folder> [taskbar px]
//
// It stocks a throw-away shop, works the screens with clicks and keys, and writes one PNG
// per view into <folder>, plus fit.txt with the size of every window it opened.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/money.h"
#include "core/sale/scale_barcode.h"
#include "core/store/catalogue.h"
#include "core/store/packs.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/slip_code.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/catalogue/import_dialog.h"
#include "ui/catalogue/packs_dialog.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/catalogue/stock_dialog.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/guarded_application.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/export_dialog.h"
#include "ui/reports/full_tax_invoice_dialog.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/return_detail_dialog.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/held_carts_dialog.h"
#include "ui/sales/return_dialog.h"
#include "ui/sales/hold_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/split_payment_dialog.h"
#include "ui/sales/weight_dialog.h"
#include "ui/shifts/cash_dialog.h"
#include "ui/shifts/close_shift_dialog.h"
#include "ui/shifts/shift_report_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

QString folder;
int taskbar = 40;
QStringList fit_lines;
TestShop* tour_shop = nullptr;
QString csv_file; // products from a spreadsheet, for the import preview

void settle(int ms = 300)
{
    QTest::qWait(ms);
}

void shot(const QString& name)
{
    settle();
    QScreen* screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral(".png")));
    const QSize room(screen->size().width(), screen->size().height() - taskbar);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->objectName() == QStringLiteral("scan_hint"))
            continue;
        const QSize size = window->frameGeometry().size();
        const bool fits = size.width() <= room.width() && size.height() <= room.height();
        fit_lines << QStringLiteral("%1\t%2\t%3x%4\t%5")
                         .arg(name,
                              window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                             : window->objectName())
                         .arg(size.width())
                         .arg(size.height())
                         .arg(fits ? QStringLiteral("fits") : QStringLiteral("TOO BIG"));
    }
}

void stock(TestShop& shop)
{
    shop.set("store_name", "ร้านสมชาย มินิมาร์ท");
    shop.set("store_address", "12 ถนนตลาด เชียงใหม่");
    shop.set("promptpay_id", "0812345678");
    shop.set("tax_enabled", "1");
    shop.set("seller_tax_id", "0105551234567");
    const std::int64_t water = shop.add({"น้ำดื่มสิงห์ 600ml", 7, 48, "8850001", "เครื่องดื่ม", 4, 5});
    const std::int64_t cola = shop.add({"Coca-Cola 325ml", 15, 30, "8850002", "Drinks", 10, 5});
    shop.add({"มาม่า ต้มยำกุ้ง", 6, 3, "8850003", "อาหารแห้ง", 4, 5});
    shop.add({"Lay's Classic 50g", 20, 25, "8850004", "Snacks", 14, 5});
    shop.add({"ขนมปังฟาร์มเฮ้าส์", 24, 0, "8850005", "เบเกอรี่", 18, 5});
    shop.add({"Chocolate wafer biscuits family pack", 12.5, 60, "8850007", "Snacks", 8, 5});
    shop.add({"ไข่ไก่ เบอร์ 2 (แพ็ค 10)", 55, 12, "8850008", "อาหารสด", 45, 5});
    const std::int64_t rice = shop.add({"ข้าวหอมมะลิ 5 กก.", 185, 80, "8850010", "อาหารแห้ง", 150, 5});
    // Water by the pack of 12 and by the crate of 24 as well.
    Packs(shop.store()).add(water, {QStringLiteral("8850011"), 12, 79, {}}, shop.access().actor());
    Packs(shop.store()).add(water, {QStringLiteral("8850012"), 24, 150, QStringLiteral("ลัง 24 ขวด")},
                            shop.access().actor());
    // Pork sausage by the kilogram, weighed on a label scale that prints prefix 20. Its name
    // sorts after every other product's, so the quick buttons the tour clicks stay where they were.
    ProductData pork;
    pork.name = QStringLiteral("ไส้กรอกหมู");
    pork.barcode = QStringLiteral("2900001");
    pork.category = QStringLiteral("อาหารสด");
    pork.price = 180;
    pork.cost = 130;
    pork.stock = 12'500;
    pork.min_stock = 2'000;
    pork.unit = SaleUnit::Kilogram;
    pork.scale_code = QStringLiteral("00042");
    shop.store().catalogue().add_product(pork, shop.access().actor());
    shop.set("scale_layout", "prefix=20;item=5;value=weight;digits=5;decimals=3;check=0");
    const QDate today = QDate::currentDate();
    // A week of sales, a void and a refund, so the cards, the chart and the history have
    // something of each to show.
    for (int day = 7; day >= 1; --day) {
        const QString date = today.addDays(-day).toString(QStringLiteral("yyyy-MM-dd"));
        shop.sale_at(date + QStringLiteral(" 09:15:00"), {{water, 2 + day % 3}, {cola, 1}}, PaymentType::Cash, 0,
                     vat_amount(7.0 * (2 + day % 3) + 15, 7));
        shop.sale_at(date + QStringLiteral(" 14:40:00"), {{rice, 1 + day % 2}}, PaymentType::PromptPay, 5,
                     vat_amount(185.0 * (1 + day % 2) - 5, 7));
    }
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    const std::int64_t voided = shop.sale_at(date + QStringLiteral(" 09:15:00"), {{water, 2}, {cola, 1}},
                                             PaymentType::Cash, 0, vat_amount(29, 7));
    const std::int64_t partly
        = shop.sale_at(date + QStringLiteral(" 10:40:00"), {{cola, 3}}, PaymentType::PromptPay, 0, vat_amount(45, 7));
    shop.exec(QStringLiteral("UPDATE transactions SET tax_rate = '7'"));
    shop.expense_at(date + QStringLiteral(" 11:00:00"), 1250.5, QStringLiteral("Utilities"), QStringLiteral("ค่าไฟ"));
    NewRefund refund;
    refund.transaction_id = voided;
    refund.reason = QStringLiteral("ลูกค้าสแกนซ้ำ");
    for (const TransactionItemRow& line : shop.store().sales().get_transaction_items(voided))
        refund.lines.push_back({line.id, line.quantity});
    shop.store().refunds().save_refund(refund, shop.access().actor());
    refund.transaction_id = partly;
    refund.reason = QStringLiteral("กระป๋องบุบ");
    refund.method = PaymentType::PromptPay;
    refund.lines = {{shop.store().sales().get_transaction_items(partly).at(0).id, 1}};
    shop.store().refunds().save_refund(refund, shop.access().actor());
    // Two returns without a receipt, so the returns tab has a list and a total to show.
    shop.return_at(today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 16:20:00"),
                   {{rice, 1, 170.0}}, PaymentType::Cash, QStringLiteral("ถุงรั่ว ลูกค้าไม่มีใบเสร็จ"));
    shop.return_at(date + QStringLiteral(" 12:05:00"), {{water, 6, 7.0}, {cola, 2, 15.0}}, PaymentType::PromptPay,
                   QStringLiteral("Party cancelled, sealed pack"));

    csv_file = QDir(shop.root()).filePath(QStringLiteral("products.csv"));
    QFile csv(csv_file);
    if (csv.open(QIODevice::WriteOnly))
        csv.write(QStringLiteral("barcode,name,price,stock,supplier\n"
                                 "8850001,น้ำดื่มสิงห์ 600ml,7.50,60,สิงห์\n"
                                 "8850020,ปลากระป๋อง สามแม่ครัว,18,24,\n"
                                 "8850021,\"Tissue, box of 6\",45,10,\n"
                                 "8850022,Instant coffee 3in1,abc,5,\n"
                                 "8850020,ปลากระป๋อง ซ้ำ,18,1,\n"
                                 ",,12,1,\n"
                                 "8850023,ผงซักฟอก,89,-2,\n")
                      .toUtf8());
}

void nav(MainWindow& window, const char* name)
{
    // A window manager would give the window the keyboard back when a dialog closes.
    QApplication::setActiveWindow(&window);
    click(find<QPushButton>(&window, name));
    settle();
}

template <typename Dialog>
void close_dialog()
{
    if (auto* dialog = shown<Dialog>())
        dialog->reject();
    settle(100);
}

// A sale whose receipt does not print: nothing listens where the printer should be.
void sale_with_a_refusing_printer(TestShop& shop, QWidget* page, const QString& lang)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    shop.set("printer_kind", "network");
    shop.set("printer_address", QStringLiteral("127.0.0.1:%1").arg(port));
    click(find<QPushButton>(page, "btn_cash"));
    click(find<QPushButton>(shown<PaymentDialog>(), "confirm_btn"));
    for (int waited = 0; waited < 5000 && !find<QWidget>(page, "page_notice")->isVisible(); waited += 50)
        QTest::qWait(50);
    shot(lang + QStringLiteral("-06b-receipt-not-printed"));
    shop.set("printer_kind", "none");
}

// A shift from its float to its Z report, then a new one open so that the tour sells on.
void shift_tour(MainWindow& window, const QString& lang)
{
    nav(window, "nav_sales");
    try {
        if (tour_shop->store().shifts().open_shift())
            tour_shop->store().shifts().close({}, tour_shop->access().actor());
    } catch (const PermissionRefused& refused) {
        // The till locked itself while a slow machine worked through the tour: the pictures
        // that follow show the shift as it is.
        std::fprintf(stderr, "screen_tour: the shift was left open: %s\n", refused.what());
    }
    nav(window, "nav_sales");
    click(find<QPushButton>(&window, "btn_open_shift"));
    if (auto* opening = shown<CashDialog>()) {
        find<QLineEdit>(opening, "cash_amount")->setText(QStringLiteral("1000"));
        shot(lang + QStringLiteral("-06c-open-shift"));
        click(find<QPushButton>(opening, "cash_ok"));
        settle(100);
    }
    click(find<QPushButton>(&window, "btn_cash_out"));
    if (auto* cash_out = shown<CashDialog>()) {
        find<QLineEdit>(cash_out, "cash_amount")->setText(QStringLiteral("120.50"));
        click(find<QPushButton>(cash_out, "cash_ok")); // no reason: refused in the dialog
        shot(lang + QStringLiteral("-06d-cash-out-needs-reason"));
        find<QLineEdit>(cash_out, "cash_reason")
            ->setText(lang == QLatin1String("th") ? QStringLiteral("ซื้อน้ำแข็ง") : QStringLiteral("Ice"));
        click(find<QPushButton>(cash_out, "cash_ok"));
        settle(100);
    }
    shot(lang + QStringLiteral("-06e-sales-with-shift"));
    click(find<QPushButton>(&window, "btn_x_report"));
    shown<ShiftReportDialog>();
    shot(lang + QStringLiteral("-06f-x-report"));
    close_dialog<ShiftReportDialog>();
    click(find<QPushButton>(&window, "btn_close_shift"));
    if (auto* closing = shown<CloseShiftDialog>()) {
        const std::pair<const char*, const char*> counts[]
            = {{"count_500", "1"}, {"count_100", "3"}, {"count_50", "1"}, {"count_10", "2"}, {"count_0_25", "2"}};
        for (const auto& [name, quantity] : counts)
            find<QLineEdit>(closing, QString::fromLatin1(name))->setText(QString::fromLatin1(quantity));
        shot(lang + QStringLiteral("-06g-blind-count"));
        click(find<QPushButton>(closing, "confirm_count_btn"));
        settle(100);
        shot(lang + QStringLiteral("-06h-shift-closed"));
        closing->accept();
        settle(100);
    }
    tour_shop->store().shifts().open(500, tour_shop->access().actor());
    nav(window, "nav_sales");
}

void tour(MainWindow& window, const QString& lang)
{
    auto* page = find<QWidget>(&window, "pos_screen");
    nav(window, "nav_sales");
    shot(lang + QStringLiteral("-01-sales-empty"));
    scan(nullptr, QStringLiteral("8850001"));
    scan(nullptr, QStringLiteral("8850002"));
    scan(nullptr, QStringLiteral("8850007"));
    click(quick_button(page, QStringLiteral("ขนมปังฟาร์มเฮ้าส์")));
    shot(lang + QStringLiteral("-02-sales-cart-and-notice"));

    // The cart put aside and taken back.
    click(find<QPushButton>(page, "btn_hold"));
    if (auto* hold = shown<HoldDialog>()) {
        find<QLineEdit>(hold, "hold_note")
            ->setText(lang == QLatin1String("th") ? QStringLiteral("คุณสมชาย") : QStringLiteral("Somchai"));
        shot(lang + QStringLiteral("-02a-hold-dialog"));
        click(find<QPushButton>(hold, "hold_confirm"));
        settle(100);
    }
    shot(lang + QStringLiteral("-02b-sales-after-hold"));
    click(find<QPushButton>(page, "btn_held"));
    if (auto* held = shown<HeldCartsDialog>()) {
        shot(lang + QStringLiteral("-02c-held-carts"));
        auto* list = find<QWidget>(held, "held_list");
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        settle(100);
    }
    // A long basket: every quick button once more, the last line marked and in view.
    // Goods sold by weight ask for their weight.
    for (QPushButton* button : page->findChildren<QPushButton*>(QStringLiteral("quick_button"))) {
        click(button);
        settle(20);
        if (is_showing<WeightDialog>()) {
            auto* weight = find<QLineEdit>(shown<WeightDialog>(), "weight_input");
            QTest::keyClicks(weight, QStringLiteral("0.75"));
            QTest::keyClick(weight, Qt::Key_Return);
            settle(50);
        }
    }
    shot(lang + QStringLiteral("-02d-sales-long-cart"));
    // The marked line sold at another price: the box, then the line with both prices.
    click(find<QPushButton>(page, "line_price_btn"));
    if (auto* input = shown<QInputDialog>(QStringLiteral("line_price_input"))) {
        retype(input->findChild<QDoubleSpinBox*>(), QStringLiteral("10"));
        shot(lang + QStringLiteral("-02e-line-price-dialog"));
        QTest::keyClick(input->findChild<QDoubleSpinBox*>(), Qt::Key_Return);
        settle(100);
    }
    shot(lang + QStringLiteral("-02f-line-price-cart"));
    // Goods taken back without a receipt: two scanned in, one price agreed lower, a reason.
    click(find<QPushButton>(page, "btn_return"));
    if (auto* goods_back = shown<ReturnDialog>(QStringLiteral("return_dialog"))) {
        // No window manager gives the dialog the keyboard on a bare X server.
        QApplication::setActiveWindow(goods_back);
        QTest::qWaitForWindowActive(goods_back);
        click(find<QLineEdit>(goods_back, "return_search"));
        scan(nullptr, QStringLiteral("8850001"));
        scan(nullptr, QStringLiteral("8850002"));
        retype(find<QLineEdit>(goods_back, "return_price_1"), QStringLiteral("10"));
        find<QLineEdit>(goods_back, "return_reason")
            ->setText(lang == QLatin1String("th") ? QStringLiteral("ลูกค้าซื้อซ้ำ") : QStringLiteral("Bought twice"));
        settle(300);
        shot(lang + QStringLiteral("-02g-return-dialog"));
        goods_back->reject();
        settle(100);
    }

    click(find<QPushButton>(page, "btn_cash"));
    shown<PaymentDialog>();
    shot(lang + QStringLiteral("-03-cash-dialog"));
    scan(nullptr, QStringLiteral("8850004"));
    shot(lang + QStringLiteral("-04-cash-dialog-scan-hint"));
    click(find<QPushButton>(shown<PaymentDialog>(), "confirm_btn"));
    shot(lang + QStringLiteral("-05-sales-banner"));
    // A pack and a piece of the same water: two lines. No window manager hands the
    // keyboard back to the window once the dialog is gone.
    QApplication::setActiveWindow(&window);
    QTest::qWaitForWindowActive(&window);
    scan(nullptr, QStringLiteral("8850011"));
    scan(nullptr, QStringLiteral("8850001"));
    scan(nullptr, QStringLiteral("8850011"));
    shot(lang + QStringLiteral("-05b-sales-pack-line"));
    click(find<QPushButton>(page, "btn_cash"));
    if (auto* cash = shown<PaymentDialog>())
        click(find<QPushButton>(cash, "confirm_btn"));
    settle(100);
    QApplication::setActiveWindow(&window);
    QTest::qWaitForWindowActive(&window);
    // A scale's label of 1.235 kg of pork, then pork by its own barcode: its weight typed.
    scan(nullptr, make_scale_barcode(ScaleLayout::parse(QStringLiteral(
                                         "prefix=20;item=5;value=weight;digits=5;decimals=3;check=0")),
                                     QStringLiteral("20"), QStringLiteral("00042"), QStringLiteral("01235")));
    scan(nullptr, QStringLiteral("2900001"));
    if (auto* weight = shown<WeightDialog>("weight_dialog")) {
        QTest::keyClicks(find<QLineEdit>(weight, "weight_input"), QStringLiteral("0.5"));
        shot(lang + QStringLiteral("-05c-weight-dialog"));
        QTest::keyClick(find<QLineEdit>(weight, "weight_input"), Qt::Key_Return);
    }
    settle(100);
    shot(lang + QStringLiteral("-05d-sales-weighed-lines"));
    click(find<QPushButton>(page, "btn_cash"));
    if (auto* cash = shown<PaymentDialog>())
        click(find<QPushButton>(cash, "confirm_btn"));
    settle(100);
    QApplication::setActiveWindow(&window);
    QTest::qWaitForWindowActive(&window);

    scan(nullptr, QStringLiteral("8850002"));
    click(find<QPushButton>(page, "btn_qr"));
    shown<PaymentDialog>();
    shot(lang + QStringLiteral("-06-promptpay-dialog"));
    scan(nullptr, slip_code(QStringLiteral("004"), QStringLiteral("015349103812ATF07742")), 5);
    settle(200);
    shot(lang + QStringLiteral("-06b-promptpay-slip"));
    close_dialog<PaymentDialog>();
    // Paid in parts: some in cash, the rest by a PromptPay code of its own amount.
    scan(nullptr, QStringLiteral("8850002"));
    click(find<QPushButton>(page, "btn_split"));
    if (auto* split = shown<SplitPaymentDialog>()) {
        shot(lang + QStringLiteral("-06j-split-dialog"));
        retype(find<QLineEdit>(split, "part_amount_input"), QStringLiteral("5"));
        click(find<QPushButton>(split, "add_cash_part_btn"));
        click(find<QPushButton>(split, "add_qr_part_btn"));
        shot(lang + QStringLiteral("-06k-split-code"));
        click(find<QPushButton>(split, "part_qr_received_btn"));
        shot(lang + QStringLiteral("-06l-split-paid"));
        click(find<QPushButton>(split, "confirm_btn"));
        shot(lang + QStringLiteral("-06m-split-banner"));
    }
    // The next sale's cart. No window manager hands the keyboard back to the window on a
    // bare X server once the dialog is gone.
    QApplication::setActiveWindow(&window);
    QTest::qWaitForWindowActive(&window);
    scan(nullptr, QStringLiteral("8850002"));
    sale_with_a_refusing_printer(*tour_shop, page, lang);
    shift_tour(window, lang);

    nav(window, "nav_inventory");
    shot(lang + QStringLiteral("-07-inventory"));
    click(find<QPushButton>(&window, "add_btn"));
    shown<ProductDialog>();
    shot(lang + QStringLiteral("-08-product-dialog"));
    close_dialog<ProductDialog>();
    // An edited product: its stock as it stands, with the way to adjust it (and why).
    click_row_button(find<DataTableView>(&window, "table"), 0, 7, 0);
    if (auto* form = shown<ProductDialog>()) {
        shot(lang + QStringLiteral("-08b-product-edit"));
        click(find<QPushButton>(form, "stock_adjust_btn"));
        shown<StockDialog>();
        shot(lang + QStringLiteral("-08c-stock-dialog"));
        close_dialog<StockDialog>();
    }
    close_dialog<ProductDialog>();
    // The water's packs, from its form.
    auto* products = find<DataTableView>(&window, "table");
    int water_row = 0;
    for (int row = 0; row < products->model()->rowCount(); ++row) {
        if (cell(products, row, 0) == QStringLiteral("8850001"))
            water_row = row;
    }
    click_row_button(products, water_row, 7, 0);
    if (auto* form = shown<ProductDialog>()) {
        click(find<QPushButton>(form, "packs_btn"));
        shown<PacksDialog>();
        shot(lang + QStringLiteral("-08d-packs"));
        close_dialog<PacksDialog>();
    }
    close_dialog<ProductDialog>();

    // The sausage, sold by weight: its form and a stock change in kilograms.
    for (int row = 0; row < products->model()->rowCount(); ++row) {
        if (cell(products, row, 1) == QStringLiteral("ไส้กรอกหมู"))
            click_row_button(products, row, 7, 0);
    }
    if (auto* form = shown<ProductDialog>()) {
        shot(lang + QStringLiteral("-08e-product-weight"));
        click(find<QPushButton>(form, "stock_adjust_btn"));
        if (auto* change = shown<StockDialog>()) {
            retype(find<QLineEdit>(change, "stock_change"), QStringLiteral("-0.250"));
            shot(lang + QStringLiteral("-08f-stock-weight"));
        }
        close_dialog<StockDialog>();
    }
    close_dialog<ProductDialog>();

    nav(window, "nav_reports");
    shot(lang + QStringLiteral("-09-reports"));
    // The sale refunded in part: its receipt as stored, its refund, and the refund dialog.
    auto* history = find<DataTableView>(&window, "sales_table");
    int partly = 0;
    if (auto* listed = dynamic_cast<SalesHistoryModel*>(history->model())) {
        while (partly + 1 < listed->rowCount() && listed->row(partly).refund_state != RefundState::Part)
            ++partly;
    }
    click_row_button(history, partly, 8);
    auto* detail = shown<TransactionDetailDialog>();
    shot(lang + QStringLiteral("-10-receipt-dialog"));
    click(find<QPushButton>(detail, "refund_btn"));
    auto* refund = shown<RefundDialog>();
    if (refund) {
        click(find<QPushButton>(refund, "all_btn"));
        // Thai is typed through an input method, which the test keyboard has not.
        find<QLineEdit>(refund, "refund_reason")
            ->setText(lang == QLatin1String("th") ? QStringLiteral("ขนาดไม่ถูก") : QStringLiteral("Wrong size"));
    }
    shot(lang + QStringLiteral("-10b-refund-dialog"));
    close_dialog<RefundDialog>();
    click(find<QPushButton>(detail, "full_invoice_btn"));
    if (auto* invoice = shown<FullTaxInvoiceDialog>()) {
        const bool thai = lang == QLatin1String("th");
        find<QLineEdit>(invoice, "buyer_name")
            ->setText(thai ? QStringLiteral("บริษัท สยามเทรดดิ้ง จำกัด") : QStringLiteral("Siam Trading Co., Ltd."));
        find<QPlainTextEdit>(invoice, "buyer_address")
            ->setPlainText(
                thai ? QStringLiteral("99/1 ถนนบางนา-ตราด ตำบลบางพลีใหญ่\nอำเภอบางพลี สมุทรปราการ 10540")
                     : QStringLiteral("99/1 Bang Na-Trat Road, Bang Phli Yai\nBang Phli, Samut Prakan 10540"));
        find<QLineEdit>(invoice, "buyer_tax_id")->setText(QStringLiteral("0115556789012"));
        // The branch left out: the dialog says what is missing.
        click(find<QPushButton>(invoice, "issue_btn"));
    }
    shot(lang + QStringLiteral("-10c-full-tax-invoice"));
    close_dialog<FullTaxInvoiceDialog>();
    close_dialog<TransactionDetailDialog>();
    find<QTabWidget>(&window, "tabs")->setCurrentWidget(find<QWidget>(&window, "expenses_tab"));
    shot(lang + QStringLiteral("-11-expenses"));
    find<QTabWidget>(&window, "tabs")->setCurrentWidget(find<QWidget>(&window, "best_products_tab"));
    shot(lang + QStringLiteral("-11b-best-products"));
    if (auto* breakdown_tab = find<QWidget>(&window, "breakdown_tab")) {
        find<QTabWidget>(&window, "tabs")->setCurrentWidget(breakdown_tab);
        find<QPushButton>(&window, "range_week")->click();
        auto* by = find<QComboBox>(breakdown_tab, "breakdown_by");
        by->setCurrentIndex(2); // by hour: the chart above the table
        shot(lang + QStringLiteral("-11g-sales-by-hour"));
        by->setCurrentIndex(0);
        shot(lang + QStringLiteral("-11h-sales-by-category"));
        find<QPushButton>(&window, "range_today")->click();
    }
    find<QTabWidget>(&window, "tabs")->setCurrentWidget(find<QWidget>(&window, "profit_loss_tab"));
    find<QPushButton>(&window, "range_month")->click();
    shot(lang + QStringLiteral("-11c-reports-this-month"));
    find<QPushButton>(&window, "range_today")->click();
    if (auto* z_tab = find<QWidget>(&window, "z_reports_tab")) {
        find<QTabWidget>(&window, "tabs")->setCurrentWidget(z_tab);
        shot(lang + QStringLiteral("-11d-z-reports"));
        find<QTabWidget>(&window, "tabs")->setCurrentWidget(find<QWidget>(&window, "profit_loss_tab"));
    }
    if (auto* returns_tab = find<QWidget>(&window, "returns_tab")) {
        find<QTabWidget>(&window, "tabs")->setCurrentWidget(returns_tab);
        find<QPushButton>(&window, "range_week")->click();
        shot(lang + QStringLiteral("-11e-returns"));
        auto* table = find<QAbstractItemView>(returns_tab, "returns_table");
        if (table && table->model()->rowCount() > 0) {
            const QRect first = table->visualRect(table->model()->index(0, 1));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, first.center());
            if (shown<ReturnDetailDialog>())
                shot(lang + QStringLiteral("-11f-return-detail"));
            close_dialog<ReturnDetailDialog>();
        }
        find<QPushButton>(&window, "range_today")->click();
        find<QTabWidget>(&window, "tabs")->setCurrentWidget(find<QWidget>(&window, "profit_loss_tab"));
    }

    nav(window, "nav_settings");
    auto* settings = find<QWidget>(&window, "settings_screen");
    // Every category as a person opens it, one click on its name each.
    const char* const categories[]
        = {"store_box", "pay_box",  "inv_box",  "invoice_box",          "printer_box", "shift_settings_box",
           "users_box", "data_box", "till_box", "customer_display_box", "scale_box"};
    int number = 0;
    for (const char* category : categories) {
        open_category(settings, QString::fromLatin1(category));
        shot(lang + QStringLiteral("-12%1-settings-%2").arg(QChar(u'a' + number++)).arg(QString::fromLatin1(category)));
    }
    open_category(settings, QStringLiteral("printer_box"));
    {
        // A "device" that is the shop's own store: the page says so under the address.
        auto* kind = find<QComboBox>(settings, "printer_kind");
        auto* address = find<QLineEdit>(settings, "printer_address");
        const int kept_kind = kind->currentIndex();
        const QString kept_address = address->text();
        kind->setCurrentIndex(kind->findData(QStringLiteral("device")));
        address->setText(tour_shop->db_file());
        shot(lang + QStringLiteral("-13b-settings-printer-not-a-device"));
        kind->setCurrentIndex(kept_kind);
        address->setText(kept_address);
    }
    open_category(settings, QStringLiteral("scale_box"));
    {
        // A scale that prints a price with its check digit under 21, then a layout of 11 digits;
        // the fields are set back as they were after the pictures.
        auto* prefix = find<QCheckBox>(settings, "scale_prefix_21");
        auto* item = find<QSpinBox>(settings, "scale_item_digits");
        auto* kind = find<QComboBox>(settings, "scale_value_kind");
        auto* decimals = find<QSpinBox>(settings, "scale_decimals");
        auto* check = find<QCheckBox>(settings, "scale_value_check");
        const bool kept_prefix = prefix->isChecked();
        const int kept_item = item->value();
        const int kept_kind = kind->currentIndex();
        const int kept_decimals = decimals->value();
        const bool kept_check = check->isChecked();
        prefix->setChecked(true);
        item->setValue(4);
        kind->setCurrentIndex(1);
        decimals->setValue(2);
        check->setChecked(true);
        shot(lang + QStringLiteral("-13c-settings-scale-price-layout"));
        item->setValue(6);
        shot(lang + QStringLiteral("-13d-settings-scale-layout-fault"));
        prefix->setChecked(kept_prefix);
        item->setValue(kept_item);
        kind->setCurrentIndex(kept_kind);
        decimals->setValue(kept_decimals);
        check->setChecked(kept_check);
    }
    open_category(settings, QStringLiteral("data_box"));

    FileChooser::set_next_path(csv_file);
    click(find<QPushButton>(settings, "import_btn"));
    shown<ImportDialog>();
    shot(lang + QStringLiteral("-15-import-preview"));
    close_dialog<ImportDialog>();
    click(find<QPushButton>(settings, "export_btn"));
    shown<ExportDialog>();
    shot(lang + QStringLiteral("-16-export"));
    close_dialog<ExportDialog>();
    open_category(settings, QStringLiteral("store_box"));
}

void press(QWidget* pad_owner, const QString& pin)
{
    for (const QChar digit : pin)
        click(find<QPushButton>(pad_owner, QStringLiteral("pin_digit_") + digit));
    click(find<QPushButton>(pad_owner, "pin_ok"));
    settle(200);
}

// Takes the picture of the box a step opens, then closes it.
void shot_of_box(const QString& name)
{
    QTimer::singleShot(800, [name] {
        shot(name);
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
}

// Who may do what: the users section (off, then on), the PIN pad, the owner's PIN asked
// on the spot, the reports page as a cashier sees it, and the audit log.
void access_tour(MainWindow& window, const QString& lang)
{
    TestShop& shop = *tour_shop;
    auto* settings = find<QWidget>(&window, "settings_screen");
    auto* section = find<QWidget>(settings, "users_box");
    if (!shop.access().enabled()) {
        open_category(settings, QStringLiteral("users_box"));
        shot(lang + QStringLiteral("-17-users-off"));
        find<QLineEdit>(section, "users_owner_name")->setText(QStringLiteral("Malee"));
        find<QLineEdit>(section, "users_owner_pin")->setText(QStringLiteral("4821"));
        find<QLineEdit>(section, "users_owner_pin_again")->setText(QStringLiteral("4821"));
        shot_of_box(lang + QStringLiteral("-18-recovery-code"));
        click(find<QPushButton>(section, "users_create_owner"));
        shop.access().add_user(QStringLiteral("Nok"), Role::Cashier, QStringLiteral("1357"), shop.access().actor());
        nav(window, "nav_sales");
        nav(window, "nav_settings");
    }
    settings = find<QWidget>(&window, "settings_screen");
    open_category(settings, QStringLiteral("users_box"));
    shot(lang + QStringLiteral("-19-users-on"));

    click(find<QPushButton>(&window, "switch_user"));
    shot(lang + QStringLiteral("-20-pin-pad"));
    auto* lock = find<QWidget>(&window, "lock_screen");
    auto* users = find<QListWidget>(lock, "pin_users");
    users->setCurrentRow(1);
    press(lock, QStringLiteral("0000"));
    shot(lang + QStringLiteral("-20b-pin-wrong"));
    press(lock, QStringLiteral("1357"));
    nav(window, "nav_reports");
    shot(lang + QStringLiteral("-21-reports-cashier"));
    nav(window, "nav_settings");
    auto* prompt = shown<ApprovalDialog>();
    shot(lang + QStringLiteral("-22-approval"));
    press(prompt, QStringLiteral("1357"));
    shot(lang + QStringLiteral("-22b-approval-wrong"));
    press(prompt, QStringLiteral("4821"));
    click(find<QPushButton>(&window, "switch_user"));
    users->setCurrentRow(0);
    press(lock, QStringLiteral("4821"));
    nav(window, "nav_reports");
    auto* tabs = find<QTabWidget>(&window, "tabs");
    tabs->setCurrentWidget(find<QWidget>(&window, "audit_tab"));
    shot(lang + QStringLiteral("-23-audit-log"));
    tabs->setCurrentWidget(find<QWidget>(&window, "profit_loss_tab"));
    nav(window, "nav_settings");
}

// Money at the counter as the cashier meets it: the owner's cash-out limit on the settings
// page, a discount the owner approved asked again once the cart changed, the blind X report,
// the cash-out that needs the owner, the expense book kept for the owner, and cash received
// beyond any sale. Ends with the owner signed in on the settings page, as it began.
void counter_tour(MainWindow& window, const QString& lang)
{
    auto* settings = find<QWidget>(&window, "settings_screen");
    open_category(settings, QStringLiteral("shift_settings_box"));
    shot(lang + QStringLiteral("-24-settings-cash-out-limit"));

    click(find<QPushButton>(&window, "switch_user"));
    auto* lock = find<QWidget>(&window, "lock_screen");
    find<QListWidget>(lock, "pin_users")->setCurrentRow(1);
    press(lock, QStringLiteral("1357"));
    nav(window, "nav_sales");
    auto* page = find<QWidget>(&window, "pos_screen");
    click(quick_button(page, QStringLiteral("ข้าวหอมมะลิ 5 กก.")));
    click(quick_button(page, QStringLiteral("Coca-Cola 325ml")));
    click(find<QPushButton>(page, "disc_btn"));
    if (auto* input = shown<QInputDialog>()) {
        input->setDoubleValue(150);
        input->accept();
        if (auto* prompt = shown<ApprovalDialog>())
            press(prompt, QStringLiteral("4821"));
    }
    click_row_button(find<DataTableView>(page, "cart_table"), 0, CartModel::Remove);
    shot(lang + QStringLiteral("-25-discount-approve-again"));
    MessageBox::set_next_answer(MessageBox::Yes);
    click(find<QPushButton>(page, "btn_clear"));

    click(find<QPushButton>(&window, "btn_x_report"));
    shown<ShiftReportDialog>();
    shot(lang + QStringLiteral("-26-x-report-blind"));
    close_dialog<ShiftReportDialog>();
    click(find<QPushButton>(&window, "btn_cash_out"));
    shown<CashDialog>();
    shot(lang + QStringLiteral("-27-cash-out-limit"));
    close_dialog<CashDialog>();

    click(quick_button(page, QStringLiteral("Coca-Cola 325ml")));
    click(find<QPushButton>(page, "btn_cash"));
    if (auto* payment = shown<PaymentDialog>()) {
        find<QLineEdit>(payment, "recv_input")->setText(QStringLiteral("99999999"));
        shot(lang + QStringLiteral("-28-received-too-large"));
        shot_of_box(lang + QStringLiteral("-28b-received-too-large-box"));
        click(find<QPushButton>(payment, "confirm_btn"));
        payment->reject();
        settle(100);
    }
    MessageBox::set_next_answer(MessageBox::Yes);
    click(find<QPushButton>(page, "btn_clear"));

    nav(window, "nav_reports");
    auto* tabs = find<QTabWidget>(&window, "tabs");
    tabs->setCurrentWidget(find<QWidget>(&window, "expenses_tab"));
    shot(lang + QStringLiteral("-29-expenses-cashier"));
    tabs->setCurrentWidget(find<QWidget>(&window, "profit_loss_tab"));

    click(find<QPushButton>(&window, "switch_user"));
    find<QListWidget>(lock, "pin_users")->setCurrentRow(0);
    press(lock, QStringLiteral("4821"));
    nav(window, "nav_settings");
}

} // namespace

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    apply_global_look(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen_tour <folder> [taskbar px]\n");
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    if (argc > 2)
        taskbar = QString::fromLocal8Bit(argv[2]).toInt();
    QDir().mkpath(folder);

    TestShop shop;
    tour_shop = &shop;
    stock(shop);
    // On a loaded machine the tour's two languages take longer than the idle lock allows;
    // the pictures are of the pages, not of the lock.
    shop.set(QStringLiteral("idle_lock_minutes"), QStringLiteral("0"));
    MainWindow window(shop.context());
    // The program opens maximized: the whole screen less the taskbar.
    const QRect room = QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -taskbar);
    window.setGeometry(room);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    // No window manager runs on a bare X server to give the window the keyboard.
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    QTest::qWaitForWindowActive(&window);
    fit_lines << QStringLiteral("main window minimum size\t%1x%2")
                     .arg(window.minimumSize().width())
                     .arg(window.minimumSize().height());

    tour(window, QStringLiteral("th"));
    access_tour(window, QStringLiteral("th"));
    counter_tour(window, QStringLiteral("th"));
    // A live switch, then the same screens again.
    auto* language = find<QComboBox>(&window, "language");
    language->setCurrentIndex(language->findData(QStringLiteral("en")));
    shot(QStringLiteral("en-00-settings-after-switch"));
    tour(window, QStringLiteral("en"));
    access_tour(window, QStringLiteral("en"));
    counter_tour(window, QStringLiteral("en"));

    QFile fit(QDir(folder).filePath(QStringLiteral("fit.txt")));
    if (fit.open(QIODevice::WriteOnly | QIODevice::Text))
        fit.write(fit_lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    std::printf("%s\n", qPrintable(fit_lines.join(QLatin1Char('\n'))));
    return 0;
}
