// Backups and products from a spreadsheet: the online backup of the whole store, and a
// spreadsheet of as many products as the store holds imported (preview and confirm)
// into a new shop.

#include "bench.h"

#include "core/access/access.h"
#include "core/data/backups.h"
#include "core/data/csv_reader.h"
#include "core/data/product_import.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace kestrova::bench {

namespace {

QString write_product_sheet(const QString& folder, int products)
{
    QByteArray sheet("\xEF\xBB\xBF"
                     "barcode,name,price,cost,stock,min_stock,category\r\n");
    for (int i = 1; i <= products; ++i) {
        sheet += QStringLiteral("886%1,\"สินค้า %2, ขนาด %3\",%4.50,%5.25,%6,5,หมวด %7\r\n")
                     .arg(i, 10, 10, QLatin1Char('0'))
                     .arg(i)
                     .arg(i % 7)
                     .arg(10 + i % 500)
                     .arg(5 + i % 300)
                     .arg(i % 200)
                     .arg(i % 40)
                     .toUtf8();
    }
    const QString path = QDir(folder).filePath(QStringLiteral("products.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(sheet);
    return path;
}

// The peak resident memory of this process in MB since the last reset_peak (Linux; 0
// where it cannot be read).
double peak_mb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

bool reset_peak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A file as large as an import may be, its rows carrying a wide column that is not read.
QString write_wide_sheet(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("wide.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    file.write("barcode,name,price,stock,note\r\n");
    const QByteArray note(15000, 'n');
    for (int i = 1; file.size() + 15100 < CsvReader::MAX_FILE_BYTES; ++i)
        file.write(QStringLiteral("887%1,Item %2,%3,%4,")
                       .arg(i, 10, 10, QLatin1Char('0'))
                       .arg(i)
                       .arg(i % 90 + 1)
                       .arg(i % 40)
                       .toUtf8()
                   + note + "\r\n");
    return path;
}

// A file whose one quoted cell runs on for 15 MB, as a damaged or hostile file might.
QString write_huge_cell_sheet(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("huge_cell.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    file.write("name,price\nTea,1\n\"");
    const QByteArray block(1024 * 1024, 'x');
    for (int i = 0; i < 15; ++i)
        file.write(block);
    file.write("\",2\n");
    return path;
}

// The peak memory a preview grows by while it reads `path` (refused or not).
double preview_peak_growth(Store& store, const QString& path, std::size_t& rows)
{
    const double before = peak_mb();
    try {
        rows = ProductImport::preview(store, path).rows().size();
    } catch (const ImportRefused&) {
        rows = 0;
    }
    return peak_mb() - before;
}

void run_backup(const Context& c)
{
    if (skipped_on_server(c, QStringLiteral("a store on a server is backed up on the server")))
        return;
    const int repeats = std::max(3, c.size.repeats / 5);
    QTemporaryDir folder;
    {
        auto store = Store::open_sqlite(c.db_path);
        store->settings().save({{QStringLiteral("backup_folder"), folder.filePath(QStringLiteral("backups"))},
                                {QStringLiteral("backup_keep"), QString::number(repeats + 1)}},
                               Access(*store).actor());
        Backups backups(*store);
        const Actor owner = Access(*store).actor();
        measure(QStringLiteral("back up the whole store (online backup)"), repeats,
                [&] { backups.back_up_now(owner); });
        print_figure(
            QStringLiteral("  backup file"),
            QStringLiteral("%1 MB").arg(double(QFileInfo(backups.list().front().path).size()) / 1e6, 0, 'f', 1));
        store->settings().save(
            {{QStringLiteral("backup_folder"), QString()}, {QStringLiteral("last_backup_at"), QString()}},
            Access(*store).actor());
    }

    const QString sheet = write_product_sheet(folder.path(), c.size.products);
    int run = 0;
    measure(QStringLiteral("import %1 products: preview and confirm, new shop").arg(c.size.products), repeats, [&] {
        const QString shop = folder.filePath(QStringLiteral("shop%1/pos.db").arg(++run));
        QDir().mkpath(QFileInfo(shop).absolutePath());
        auto store = Store::open_sqlite(shop);
        const ProductImport import = ProductImport::preview(*store, sheet);
        if (import.commit(*store, Access(*store).actor()) != c.size.products)
            throw std::runtime_error("the import did not store every product");
    });

    // What a preview holds while it reads: the file is read in pieces, so a file at the
    // size limit costs what its rows keep, not what the file weighs.
    const QString wide = write_wide_sheet(folder.path());
    if (reset_peak()) {
        std::size_t rows = 0;
        const double grown = preview_peak_growth(*c.store, wide, rows);
        print_figure(QStringLiteral("  preview of a %1 MB file (%2 rows): peak memory grew by")
                         .arg(double(QFileInfo(wide).size()) / 1e6, 0, 'f', 1)
                         .arg(rows),
                     QStringLiteral("%1 MB").arg(grown, 0, 'f', 1));
    }
    // A cell past its limit is refused where the limit is met, not after it is held whole.
    const QString huge = write_huge_cell_sheet(folder.path());
    if (reset_peak()) {
        std::size_t rows = 0;
        print_figure(QStringLiteral("  preview of a file with one 15 MB cell (refused): peak memory grew by"),
                     QStringLiteral("%1 MB").arg(preview_peak_growth(*c.store, huge, rows), 0, 'f', 1));
    }
}

const Register reg(QStringLiteral("backup"), run_backup);

} // namespace

} // namespace kestrova::bench
