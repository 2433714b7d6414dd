#pragma once
// The benchmark: builds a shop of a given size, then times what the shop runs most.
// Each file of this folder registers its own group of measurements.

#include <QString>

#include <functional>
#include <vector>

namespace kestrova::bench {

struct Size {
    int products = 10000;
    int categories = 40;
    int sales = 100000;
    int days = 365;
    int expenses = 1000;
    int repeats = 30;   // runs per measurement
};

// The store is built once, in a temporary folder, before any group runs; groups that
// change it (a sale, say) leave it fit for the next.
struct Context {
    Size size;
    QString db_path;
    QString first_day;   // "YYYY-MM-DD" of the oldest sale
    QString last_day;    // "YYYY-MM-DD" of the newest sale
};

// Times `run` `repeats` times and prints "name  median  p95" in milliseconds.
// Returns the median in milliseconds.
double measure(const QString& name, int repeats, const std::function<void()>& run);
void print_figure(const QString& name, const QString& value);

// The resident memory of this process in MB (0 where it cannot be read).
double resident_mb();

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
