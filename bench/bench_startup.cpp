// Start-up on the full store: from the moment the program starts opening its store to the
// first painted frame of the real main window, beside a bare main window shown in the same
// process, and the resident memory each adds while it is up.

#include "bench.h"

#include "core/access/access.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/checkout.h"
#include "core/shop_context.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/main_window.h"
#include "ui/printing/system_printer_output.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace kestrova::bench {

namespace {

// Ends `loop` once the paint pass that paints `window` itself is over (queued, so that
// the pass, the children and the flush to the screen all finish first).
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, QEventLoop& loop)
        : _window(window)
        , _loop(loop)
    {
        _window.installEventFilter(this);
    }
    ~FirstPaint() override { _window.removeEventFilter(this); }

    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &_window && event->type() == QEvent::Paint && !painted) {
            painted = true;
            QMetaObject::invokeMethod(&_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& _window;
    QEventLoop& _loop;
};

// Shows `window` and runs the event loop, as the program's does, until its first frame is painted.
void show_until_painted(QWidget& window)
{
    QEventLoop loop;
    FirstPaint watch(window, loop);
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, &loop, &QEventLoop::quit);
    give_up.start(10000);
    window.show();
    if (!watch.painted)
        loop.exec();
    QCoreApplication::processEvents();
    if (!watch.painted)
        throw std::runtime_error("a window was not painted within 10 s of showing");
}

double since(const QElapsedTimer& clock, qint64& mark)
{
    const qint64 now = clock.nsecsElapsed();
    const double ms = double(now - mark) / 1e6;
    mark = now;
    return ms;
}

struct Start {
    double total = 0.0; // ms, from start to the first painted frame
    double open = 0.0; // the store opened, the language read, the checkout made
    double build = 0.0; // the window constructed
    double show = 0.0; // shown until painted
    double memory = 0.0; // MB resident added while the window is up
};

// The program's own start: the store at the shop's path, then its window.
Start start_main_window(const Context& c, QSize* size = nullptr)
{
    release_free_memory();
    const double before = resident_mb();
    Start start;
    QElapsedTimer clock;
    clock.start();
    qint64 mark = 0;
    {
        const std::unique_ptr<Store> store = Store::open_sqlite(c.db_path);
        set_lang(store->settings().load().language);
        Checkout checkout(*store, QDir(c.root));
        ReceiptPrinter printer(screen_printer_output);
        Access access(*store);
        ShopContext shop{*store, checkout, printer, access, QFileInfo(c.db_path).absolutePath()};
        start.open = since(clock, mark);
        MainWindow window(shop);
        start.build = since(clock, mark);
        show_until_painted(window);
        start.show = since(clock, mark);
        start.total = start.open + start.build + start.show;
        start.memory = resident_mb() - before;
        if (size)
            *size = window.size();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return start;
}

Start start_bare_window(const QSize& size)
{
    release_free_memory();
    const double before = resident_mb();
    Start start;
    QElapsedTimer clock;
    clock.start();
    qint64 mark = 0;
    {
        QMainWindow window;
        window.resize(size);
        start.build = since(clock, mark);
        show_until_painted(window);
        start.show = since(clock, mark);
        start.total = start.build + start.show;
        start.memory = resident_mb() - before;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return start;
}

QString megabytes(double mb)
{
    return QStringLiteral("%1 MB").arg(mb, 0, 'f', 1);
}

void run_startup(const Context& c)
{
    // The look the program sets before its window is built; both windows are shown under it.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const QString style_before = app->styleSheet();
    const QFont font_before = QApplication::font();
    apply_global_look(*app);

    // The first of each pays what Qt does once per process (fonts, style, plugins).
    QSize size;
    const Start first_main = start_main_window(c, &size);
    const Start first_bare = start_bare_window(size);
    print_figure(QStringLiteral("first main window in the process"),
                 QStringLiteral("%1 ms, %2").arg(first_main.total, 0, 'f', 1).arg(megabytes(first_main.memory)));
    print_figure(QStringLiteral("first bare window in the process"),
                 QStringLiteral("%1 ms, %2").arg(first_bare.total, 0, 'f', 1).arg(megabytes(first_bare.memory)));
    print_figure(QStringLiteral("window size"), QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));

    // Then turn about, so that both meet the same machine.
    std::vector<Start> main_runs;
    std::vector<Start> bare_runs;
    for (int i = 0; i < c.size.repeats; ++i) {
        bare_runs.push_back(start_bare_window(size));
        main_runs.push_back(start_main_window(c));
    }
    const auto field = [](const std::vector<Start>& runs, double Start::*member) {
        std::vector<double> values;
        for (const Start& run : runs)
            values.push_back(run.*member);
        return values;
    };
    const double main_ms
        = print_times(QStringLiteral("main window: start to first painted frame"), field(main_runs, &Start::total));
    print_times(QStringLiteral("  of which opening the store (and language, checkout)"),
                field(main_runs, &Start::open));
    print_times(QStringLiteral("  of which building the window (four pages)"), field(main_runs, &Start::build));
    print_times(QStringLiteral("  of which showing until painted"), field(main_runs, &Start::show));
    const double bare_ms = print_times(QStringLiteral("bare QMainWindow: start to first painted frame"),
                                       field(bare_runs, &Start::total));
    print_times(QStringLiteral("  of which showing until painted"), field(bare_runs, &Start::show));
    print_figure(QStringLiteral("ratio main window / bare window"),
                 QStringLiteral("%1x").arg(bare_ms > 0 ? main_ms / bare_ms : 0.0, 0, 'f', 1));
    print_figure(QStringLiteral("resident memory added, main window (store + window)"),
                 megabytes(median(field(main_runs, &Start::memory))));
    print_figure(QStringLiteral("resident memory added, bare window"),
                 megabytes(median(field(bare_runs, &Start::memory))));

    app->setStyleSheet(style_before);
    QApplication::setFont(font_before);
}

// Whole starts, each in a process of its own, as a person starts the program: the main
// window on the full store beside a bare main window, both from process start (loading,
// the toolkit, fonts) to the first painted frame.
void run_process_starts(const Context& c)
{
    const QString self = QCoreApplication::applicationFilePath();
    const auto one_start = [&self](const QStringList& arguments, double* rss) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(self, QStringList{QStringLiteral("--startup-child")} + arguments);
        // Timed here, from the moment the process is started until it says it has painted:
        // loading the program and its libraries counts, as it does for a person.
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(30000))
            said += child.readAllStandardOutput();
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            throw std::runtime_error("a start-up copy failed: " + child.readAllStandardError().toStdString());
        const QList<QByteArray> words = said.trimmed().split(' ');
        if (words.size() != 3 || words[0] != "painted")
            throw std::runtime_error("a start-up copy said nothing of its first frame");
        *rss = words[2].toDouble();
        return elapsed;
    };
    std::vector<double> main_ms, bare_ms, main_mb, bare_mb;
    for (int i = 0; i < std::max(3, c.size.repeats / 2); ++i) {
        double rss = 0;
        bare_ms.push_back(one_start({QStringLiteral("bare")}, &rss));
        bare_mb.push_back(rss);
        main_ms.push_back(one_start({QStringLiteral("main"), c.db_path}, &rss));
        main_mb.push_back(rss);
    }
    const double whole_main
        = print_times(QStringLiteral("program start to first frame, main window (own process)"), main_ms);
    const double whole_bare
        = print_times(QStringLiteral("program start to first frame, bare window (own process)"), bare_ms);
    print_figure(QStringLiteral("ratio main window / bare window, whole starts"),
                 QStringLiteral("%1x").arg(whole_bare > 0 ? whole_main / whole_bare : 0.0, 0, 'f', 2));
    print_figure(QStringLiteral("resident memory at first frame, main window"), megabytes(median(main_mb)));
    print_figure(QStringLiteral("resident memory at first frame, bare window"), megabytes(median(bare_mb)));
}

void run_startup_group(const Context& c)
{
    if (skipped_on_server(c, QStringLiteral("start-up is timed on the store's file")))
        return;
    run_process_starts(c);
    run_startup(c);
}

} // namespace

int startup_child(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    const bool main_window = std::string(argv[2]) == "main";
    QApplication app(argc, argv);
    apply_global_look(app);
    std::unique_ptr<Store> store;
    std::unique_ptr<Checkout> checkout;
    std::unique_ptr<ReceiptPrinter> printer;
    std::unique_ptr<Access> access;
    std::unique_ptr<ShopContext> shop;
    std::unique_ptr<QMainWindow> window;
    if (main_window && argc >= 4) {
        store = Store::open_sqlite(QString::fromLocal8Bit(argv[3]));
        set_lang(store->settings().load().language);
        checkout = std::make_unique<Checkout>(*store, QDir::temp());
        printer = std::make_unique<ReceiptPrinter>(screen_printer_output);
        access = std::make_unique<Access>(*store);
        shop = std::make_unique<ShopContext>(ShopContext{*store, *checkout, *printer, *access,
                                                         QFileInfo(QString::fromLocal8Bit(argv[3])).absolutePath()});
        window = std::make_unique<MainWindow>(*shop);
    } else {
        window = std::make_unique<QMainWindow>();
        window->resize(1100, 680);
    }
    show_until_painted(*window);
    // Process start is a little before main; both kinds of start leave it out alike.
    std::printf("painted %.3f %.1f\n", double(clock.nsecsElapsed()) / 1e6, resident_mb());
    return 0;
}

static Register reg(QStringLiteral("startup"), run_startup_group);

} // namespace kestrova::bench
