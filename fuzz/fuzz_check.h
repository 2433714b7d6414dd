#pragma once
// What the fuzz targets share: a check that stops the run with a message the crash
// report keeps, and the little text helpers the checks need.

#include <QString>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition);                       \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
            std::fprintf(stderr, "\n");                                                                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace kestrova::fuzz {

inline QByteArray shown(const QString& text)
{
    return text.toUtf8();
}

// Length in code points, the unit the receipt counts in.
inline qsizetype code_points(const QString& text)
{
    return qsizetype(text.toStdU32String().size());
}

} // namespace kestrova::fuzz
