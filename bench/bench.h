#pragma once
// The benchmark: builds a shop of a given size, then times what the shop runs most.
// Each file of this folder registers its own group of measurements.

#include <QString>

#include <functional>
#include <vector>

namespace kestrova {
class Checkout;
class Store;
struct ShopContext;
} // namespace kestrova

namespace kestrova::bench {

struct Size {
    int products = 10000;
    int categories = 40;
    int sales = 100000;
    int days = 365;
    int expenses = 1000;
    int refunds = -1; // refunds among the sales; -1: one sale in fifty
    int repeats = 30; // runs per measurement
};

// The store is built once, in a temporary folder, before any group runs, and stays open
// as the program keeps it; groups that change it (a sale, say) leave it fit for the next.
struct Context {
    Size size;
    QString root; // the shop's folder: data/pos.db and the receipts
    QString db_path; // <root>/data/pos.db (SQLite)
    bool on_server = false; // the store is a database on a PostgreSQL server (--engine postgres)
    QString first_day; // "YYYY-MM-DD" of the oldest sale
    QString last_day; // "YYYY-MM-DD" of the newest sale
    Store* store = nullptr;
    Checkout* checkout = nullptr;
    ShopContext* shop = nullptr;
};

// Times `run` `repeats` times and prints "name  median  p95" in milliseconds; `prepare`,
// when given, runs untimed before each run. Returns the median in milliseconds.
double measure(const QString& name, int repeats, const std::function<void()>& run,
               const std::function<void()>& prepare = {});
// Prints the median and p95 of times already taken, in milliseconds; returns the median.
double print_times(const QString& name, std::vector<double> times);
void print_figure(const QString& name, const QString& value);
double median(std::vector<double> values);
// For a group that needs the store's file: says so and returns true when the store is on a server.
bool skipped_on_server(const Context& c, const QString& why);

// A copy of the benchmark started to time one start of a window, from process start to
// its first painted frame: `--startup-child main <store file>` or `--startup-child bare`.
int startup_child(int argc, char* argv[]);

// The resident memory of this process in MB (0 where it cannot be read).
double resident_mb();
// Hands freed heap pages back to the system, so that the next resident_mb() shows what
// is in use rather than what was once used.
void release_free_memory();

struct Group {
    QString name;
    std::function<void(const Context&)> run;
};
std::vector<Group>& groups();

struct Register {
    Register(const QString& name, std::function<void(const Context&)> run)
    {
        groups().push_back({name, std::move(run)});
    }
};

} // namespace kestrova::bench
