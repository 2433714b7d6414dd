#include "core/access.h"
#include "core/backups.h"
#include "core/checkout.h"
#include "core/console.h"
#include "core/data_location.h"
#include "core/log_file.h"
#include "core/printing/receipt_printer.h"
#include "core/shop_context.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/guarded_application.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/system_printer_output.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <exception>
#include <memory>

using namespace kestrova;

namespace {

// The shop as it runs: the store, what is built on it, and the window.
struct Running {
    std::unique_ptr<Store> store;
    std::unique_ptr<Checkout> checkout;
    std::unique_ptr<ReceiptPrinter> printer;
    std::unique_ptr<Access> access;
    std::unique_ptr<ShopContext> shop;
    std::unique_ptr<MainWindow> window;
};

// The first start of a day makes the day's backup. One that fails does not keep the shop
// from selling: it is logged, and the missing backup shows on the settings page.
void back_up_if_due(Store& store)
{
    try {
        Backups(store).back_up_if_due();
    } catch (const std::exception& e) {
        console_line(QStringLiteral("[Backup] The day's backup failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

Running start()
{
    Running running;
    const DataLocation location = DataLocation::for_this_program();
    location.prepare();
    LogFile::open(location.data_folder());
    running.store = Store::open_sqlite(location.store_file());
    set_lang(running.store->settings().load().language);
    back_up_if_due(*running.store);
    running.checkout = std::make_unique<Checkout>(*running.store, QDir(location.receipts_base()));
    running.printer = std::make_unique<ReceiptPrinter>(screen_printer_output);
    running.access = std::make_unique<Access>(*running.store);
    running.shop = std::make_unique<ShopContext>(
        ShopContext{*running.store, *running.checkout, *running.printer, *running.access});
    running.window = std::make_unique<MainWindow>(*running.shop);
    return running;
}

} // namespace

int main(int argc, char* argv[])
{
    // Fractional display scale factors are used as they are.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setOrganizationName(QStringLiteral("Varnholt"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrova.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrova"));
    apply_global_look(app);

    // This guard is for start-up only: once the window shows, every action has its own.
    Running running;
    try {
        running = start();
    } catch (const std::exception& e) {
        // Nothing can be sold without the store: say why and stop.
        const QString message = t(QStringLiteral("app_cannot_start"), {{"error", QString::fromUtf8(e.what())}});
        std::fprintf(stderr, "[Startup] %s\n", message.toUtf8().constData());
        // Headless runs (offscreen, minimal) have nobody to close a box.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")
            && QGuiApplication::platformName() != QLatin1String("minimal"))
            MessageBox::critical(nullptr, QStringLiteral("Kestrova"), message);
        return 1;
    }
    running.window->show();
    return app.exec();
}
