// A second program in the middle of a write, as any other program on the same file would
// be: plain SQLite, no code of the shop. Takes the store's write lock, writes an expense
// it never commits, prints "held" and keeps the lock until it reads "release" (then
// rolls back and prints "released") or is killed.
//
//   lock_holder <db>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lock_holder <db>\n");
        return 2;
    }
    try {
        // Never creates the file: a missing store is the caller's mistake.
        SQLite::Database db(argv[1], SQLite::OPEN_READWRITE, 5000);
        db.exec("BEGIN IMMEDIATE");
        db.exec("INSERT INTO expenses (category, amount, note) VALUES ('Others', 1, 'never committed')");
        std::printf("held\n");
        std::fflush(stdout);
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
            if (std::strncmp(line, "release", 7) == 0)
                break;
        }
        db.exec("ROLLBACK");
        std::printf("released\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lock_holder: %s\n", e.what());
        return 1;
    }
}
