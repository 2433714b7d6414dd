#include "core/access/access.h"
#include "core/console.h"
#include "core/data/backups.h"
#include "core/data/data_location.h"
#include "core/data/private_files.h"
#include "core/data/till_config.h"
#include "core/log_file.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/checkout.h"
#include "core/shop_context.h"
#include "core/store/server_roles.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/store/store_move.h"
#include "core/translation.h"
#include "ui/feedback/guarded_application.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/printing/system_printer_output.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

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

// The store this till's configuration names: its SQLite file, or the shop's server.
std::unique_ptr<Store> open_store(const DataLocation& location, const TillConfig& config)
{
    std::unique_ptr<Store> store = config.engine == TillConfig::Engine::PostgreSQL
        ? Store::open_postgres(config.postgres())
        : Store::open_sqlite(location.store_file());
    store->set_till_name(config.effective_till_name());
    return store;
}

Running start()
{
    Running running;
    const DataLocation location = DataLocation::for_this_program();
    location.prepare();
    LogFile::open(location.data_folder());
    const TillConfig config = TillConfig::read(location.data_folder());
    running.store = open_store(location, config);
    const ShopSettings settings = running.store->settings().load();
    set_lang(settings.language);
    set_weight_shown(settings.weight_shown);
    // A server's store is backed up on the server.
    if (config.engine == TillConfig::Engine::SQLite)
        back_up_if_due(*running.store);
    running.checkout = std::make_unique<Checkout>(*running.store, QDir(location.receipts_base()));
    running.printer = std::make_unique<ReceiptPrinter>(screen_printer_output);
    running.access = std::make_unique<Access>(*running.store);
    running.shop = std::make_unique<ShopContext>(
        ShopContext{*running.store, *running.checkout, *running.printer, *running.access, location.data_folder()});
    running.window = std::make_unique<MainWindow>(*running.shop);
    return running;
}

// One line typed at the terminal, not shown while it is typed when the input is a terminal.
QString read_secret(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
#ifdef _WIN32
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool console = GetConsoleMode(input, &mode);
    if (console)
        SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
#else
    termios mode{};
    const bool console = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &mode) == 0;
    if (console) {
        termios quiet = mode;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
    std::string line;
    std::getline(std::cin, line);
#ifdef _WIN32
    if (console)
        SetConsoleMode(input, mode);
#else
    if (console)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
#endif
    std::fputs("\n", stderr);
    return QString::fromStdString(line).trimmed();
}

// Who moves the shop from the command line. With PINs on it is the owner whose PIN is
// typed at the terminal (never given on the command line, where any user of the computer
// can read it); with PINs off, the till.
Actor command_line_actor(const QString& store_file, const QString& till)
{
    Actor actor;
    actor.till = till;
    if (!QFileInfo::exists(store_file))
        return actor;
    auto store = Store::open_sqlite(store_file);
    store->set_till_name(till);
    Access access(*store);
    if (!access.enabled())
        return actor;
    const QString pin = read_secret("Owner PIN: ");
    const Approval approval = access.approve(pin, StoreMove::needs());
    actor.user_id = approval.owner_id();
    actor.user_name = approval.owner_name();
    return actor;
}

// The words of a server command, "host=... port=... dbname=... user=... sslmode=...
// till_user=...", over this till's configuration. False, with the reason printed, when
// one cannot be used.
bool read_server_words(const QStringList& words, TillConfig& config, QString& till_user)
{
    const DataLocation location = DataLocation::for_this_program();
    try {
        config = TillConfig::read(location.data_folder());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    for (const QString& word : words) {
        const QString key = word.section(QLatin1Char('='), 0, 0);
        const QString value = word.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            config.host = value;
        else if (key == QLatin1String("port"))
            config.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            config.database = value;
        else if (key == QLatin1String("user"))
            config.user = value;
        else if (key == QLatin1String("sslmode"))
            config.sslmode = value;
        else if (key == QLatin1String("till_user"))
            till_user = value;
        else {
            std::fprintf(stderr, "Unknown setting %s (host, port, dbname, user, sslmode, till_user)\n",
                         qPrintable(key));
            return false;
        }
    }
    if (const std::optional<QString> fault = PostgresConfig::sslmode_fault(config.sslmode)) {
        std::fprintf(stderr, "%s\n", qPrintable(*fault));
        return false;
    }
    return true;
}

// `kestrova --move-to-postgres host=... port=... dbname=... user=... sslmode=... till_user=...`:
// copies this till's SQLite store into that empty database as `user`, the role that is to
// own the tables, grants `till_user` what the tills need, and, once it adds up, points the
// till at it as `till_user` (as `user` when none is named). The passwords come from
// PostgreSQL's password file, never from the command line.
int move_to_postgres(const QStringList& words)
{
    const DataLocation location = DataLocation::for_this_program();
    TillConfig config;
    QString till_user;
    if (!read_server_words(words, config, till_user))
        return 2;
    try {
        const PostgresConfig target = config.postgres();
        std::printf("Moving %s to %s\n", qPrintable(QDir::toNativeSeparators(location.store_file())),
                    qPrintable(target.describe()));
        const Actor actor = command_line_actor(location.store_file(), config.effective_till_name());
        for (const MovedTable& table : StoreMove::to_postgres(location.store_file(), target, actor))
            std::printf("  %-18s %8lld rows  %14.2f money\n", qPrintable(table.name),
                        static_cast<long long>(table.rows), table.money);
        if (!till_user.isEmpty()) {
            grant_till_role(*PostgresDatabase::open(target), till_user);
            std::printf("The role %s may sell, refund and keep the books; the tables are %s's\n", qPrintable(till_user),
                        qPrintable(config.user));
            config.user = till_user;
        }
        config.engine = TillConfig::Engine::PostgreSQL;
        config.write(location.data_folder());
        std::printf("Done: this till now uses %s (%s)\n", qPrintable(target.describe()),
                    qPrintable(QDir::toNativeSeparators(TillConfig::file_in(location.data_folder()))));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The shop was not moved: %s\n", e.what());
        return 1;
    }
}

// `kestrova --update-server host=... dbname=... user=<the tables' owner> [till_user=...]`:
// brings the shop's tables on the server up to this program's version as the role that
// owns them, granting the tills' roles what new tables need (and `till_user` all of it);
// the tills, which connect as a role that may not change tables, then start as before.
int update_server(const QStringList& words)
{
    TillConfig config;
    QString till_user;
    if (!read_server_words(words, config, till_user))
        return 2;
    try {
        const PostgresConfig server = config.postgres();
        Store::open_postgres(server);
        if (!till_user.isEmpty())
            grant_till_role(*PostgresDatabase::open(server), till_user);
        std::printf("The store at %s is up to date\n", qPrintable(server.describe()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The store was not updated: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // The store, its log, backups and receipts hold PIN hashes and buyers' tax IDs: what this
    // program makes is its user's alone (each is also set so where it is made).
    restrict_new_files();
    // A command of the shop's own, run without a window (a server room has no screen).
    if (argc >= 2
        && (std::strcmp(argv[1], "--move-to-postgres") == 0 || std::strcmp(argv[1], "--update-server") == 0)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
        QCoreApplication::setOrganizationName(QStringLiteral("Varnholt"));
        const QStringList words = QCoreApplication::arguments().mid(2);
        return std::strcmp(argv[1], "--move-to-postgres") == 0 ? move_to_postgres(words) : update_server(words);
    }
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
    running.window->show_in_place(MainWindow::place_file());
    return app.exec();
}
