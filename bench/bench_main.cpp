// Kestrova benchmark: builds a shop of a given size and prints how long what the shop
// runs most takes. Not a test: it prints figures and judges nothing.
//
//   kestrova_bench [--products N] [--categories N] [--sales N] [--days N] [--expenses N]
//                  [--refunds N] [--repeats N] [--only GROUP[,GROUP...]]
//                  [--engine sqlite|postgres]
//
// With --engine postgres the shop is built in a new database on the server that the
// environment names (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE for the maintenance
// database), dropped at the end; e.g. `pg_virtualenv -t kestrova_bench --engine postgres`.

#include "bench.h"
#include "store_builder.h"

#include "core/access/access.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/checkout.h"
#include "core/shop_context.h"
#include "core/store/postgres_database.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"

#include <QApplication>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrova::bench {

std::vector<Group>& groups()
{
    static std::vector<Group> all;
    return all;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double print_times(const QString& name, std::vector<double> times)
{
    if (times.empty())
        return 0.0;
    std::sort(times.begin(), times.end());
    const double middle = times[times.size() / 2];
    const double p95 = times[std::min(times.size() - 1, std::size_t(double(times.size()) * 0.95))];
    std::printf("  %-58s median %9.3f ms   p95 %9.3f ms   (n=%zu)\n", qPrintable(name), middle, p95, times.size());
    std::fflush(stdout);
    return middle;
}

double measure(const QString& name, int repeats, const std::function<void()>& run, const std::function<void()>& prepare)
{
    std::vector<double> times;
    times.reserve(std::size_t(std::max(repeats, 1)));
    for (int i = 0; i < std::max(repeats, 1); ++i) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return print_times(name, std::move(times));
}

bool skipped_on_server(const Context& c, const QString& why)
{
    if (c.on_server)
        print_figure(QStringLiteral("skipped"), why);
    return c.on_server;
}

void print_figure(const QString& name, const QString& value)
{
    std::printf("  %-58s %s\n", qPrintable(name), qPrintable(value));
    std::fflush(stdout);
}

double resident_mb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

void release_free_memory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

QtMessageHandler default_handler = nullptr;

// The offscreen platform says this of every dialog shown; it tells nothing about the shop.
void drop_platform_chatter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (default_handler)
        default_handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// A new database of the benchmark's own on the server the environment names, dropped with it.
class ServerDatabase {
public:
    ServerDatabase()
    {
        _name = QStringLiteral("kestrova_bench_%1").arg(QCoreApplication::applicationPid());
        admin()->execute(QStringLiteral("CREATE DATABASE %1").arg(_name), {});
    }
    ~ServerDatabase()
    {
        try {
            admin()->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(_name), {});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "The benchmark's database %s was not dropped: %s\n", qPrintable(_name), e.what());
        }
    }
    kestrova::PostgresConfig config() const
    {
        kestrova::PostgresConfig config = admin_config();
        config.database = _name;
        config.application_name = QStringLiteral("kestrova bench");
        return config;
    }

private:
    static kestrova::PostgresConfig admin_config()
    {
        // Empty fields are left to libpq, which reads PGHOST, PGPORT, PGUSER and PGPASSWORD.
        kestrova::PostgresConfig config;
        config.host = qEnvironmentVariable("PGHOST");
        config.port = qEnvironmentVariableIsSet("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
        config.user = qEnvironmentVariable("PGUSER");
        config.database = qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres"));
        return config;
    }
    static std::unique_ptr<kestrova::PostgresDatabase> admin()
    {
        return kestrova::PostgresDatabase::open(admin_config());
    }

    QString _name;
};

} // namespace

} // namespace kestrova::bench

int main(int argc, char* argv[])
{
    using namespace kestrova::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The start-up group runs copies of this program, each starting one window.
    if (argc >= 3 && std::strcmp(argv[1], "--startup-child") == 0)
        return startup_child(argc, argv);
    QApplication app(argc, argv);
    default_handler = qInstallMessageHandler(drop_platform_chatter);

    QCommandLineParser parser;
    parser.addHelpOption();
    Size size;
    const QCommandLineOption products("products", "Active products.", "N", QString::number(size.products));
    const QCommandLineOption categories("categories", "Categories.", "N", QString::number(size.categories));
    const QCommandLineOption sales("sales", "Sales.", "N", QString::number(size.sales));
    const QCommandLineOption days("days", "Days of history.", "N", QString::number(size.days));
    const QCommandLineOption expenses("expenses", "Expenses.", "N", QString::number(size.expenses));
    const QCommandLineOption refunds("refunds", "Refunds (default: one sale in fifty).", "N", QStringLiteral("-1"));
    const QCommandLineOption repeats("repeats", "Runs per measurement.", "N", QString::number(size.repeats));
    const QCommandLineOption only("only", "Run only these groups (comma-separated).", "GROUPS");
    const QCommandLineOption keep("keep", "Leave the benchmark's store behind and say where it is.");
    const QCommandLineOption engine("engine", "sqlite (a file) or postgres (a server named by PGHOST etc.).", "ENGINE",
                                    QStringLiteral("sqlite"));
    parser.addOptions({products, categories, sales, days, expenses, refunds, repeats, only, keep, engine});
    parser.process(app);
    size.products = parser.value(products).toInt();
    size.categories = std::max(1, parser.value(categories).toInt());
    size.sales = parser.value(sales).toInt();
    size.days = std::max(1, parser.value(days).toInt());
    size.expenses = parser.value(expenses).toInt();
    size.refunds = parser.value(refunds).toInt();
    if (size.refunds < 0)
        size.refunds = size.sales / 50;
    size.repeats = std::max(1, parser.value(repeats).toInt());
    const QStringList wanted = parser.value(only).split(',', Qt::SkipEmptyParts);

    QTemporaryDir folder;
    folder.setAutoRemove(!parser.isSet(keep));
    Context context;
    context.size = size;
    context.root = folder.path();
    context.db_path = QDir(folder.path()).filePath(QStringLiteral("data/pos.db"));
    context.on_server = parser.value(engine) == QLatin1String("postgres");
    std::unique_ptr<ServerDatabase> server;
    if (context.on_server)
        server = std::make_unique<ServerDatabase>();
    QElapsedTimer clock;
    clock.start();
    // The shop as the program opens it: one store, the language it holds, the checkout.
    const std::unique_ptr<kestrova::Store> store = context.on_server ? kestrova::Store::open_postgres(server->config())
                                                                     : kestrova::Store::open_sqlite(context.db_path);
    build_store(*store, context);
    // A server's autovacuum tends a store that grew day by day; one loaded at once is timed
    // as it would be once tended, not while its statistics are still those of an empty store.
    if (context.on_server)
        store->read([](kestrova::SqlDatabase& db) { db.execute(QStringLiteral("VACUUM ANALYZE"), {}); });
    kestrova::set_lang(store->settings().load().language);
    kestrova::Checkout checkout(*store, QDir(context.root));
    kestrova::ReceiptPrinter printer; // none set up: the benchmark prints nothing
    kestrova::Access access(*store); // PINs off: no owner is set up
    kestrova::ShopContext shop{*store, checkout, printer, access, QDir(context.root).filePath(QStringLiteral("data"))};
    context.store = store.get();
    context.checkout = &checkout;
    context.shop = &shop;
    std::printf("Store (%s): %d products in %d categories, %d sales over %d days (%s to %s), %d refunds, %d expenses;"
                " built in %.1f s\n",
                qPrintable(store->dialect().name), size.products, size.categories, size.sales, size.days,
                qPrintable(context.first_day), qPrintable(context.last_day), size.refunds, size.expenses,
                double(clock.elapsed()) / 1000.0);
    if (parser.isSet(keep))
        std::printf("Store kept at %s\n", qPrintable(context.db_path));

    for (const Group& group : groups()) {
        if (!wanted.isEmpty() && !wanted.contains(group.name))
            continue;
        std::printf("\n[%s]\n", qPrintable(group.name));
        std::fflush(stdout);
        try {
            group.run(context);
        } catch (const std::exception& e) {
            std::printf("  failed: %s\n", e.what());
        }
    }
    return 0;
}
