#pragma once
// The main of every test program. Each test function runs in a run of its own, on a new
// test object, so that an exception thrown inside one fails that function alone and
// the others still run. Naming functions on the command line runs just those, as usual.
// PINs are hashed at the least cost: a test program makes hundreds of owners, and at a
// till's cost the hashing alone took most of the suite's time.

#include "core/access/pin_hash.h"
#include "ui/feedback/guarded_application.h"

#include <QApplication>
#include <QMetaMethod>
#include <QStringList>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace kestrova::testing {

// The test functions of `meta`: private slots without arguments that are not the
// fixture's own (initTestCase, cleanupTestCase, init, cleanup) nor data functions.
QStringList test_functions(const QMetaObject& meta);

template <typename Test>
int run_isolated(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    bool named = false;
    for (int i = 1; i < arguments.size(); ++i)
        named = named
            || (!arguments[i].startsWith(QLatin1Char('-')) && !arguments[i - 1].startsWith(QLatin1String("-o")));
    if (named) {
        Test test;
        return QTest::qExec(&test, arguments);
    }
    int failed = 0;
    const QStringList functions = test_functions(Test::staticMetaObject);
    for (const QString& function : functions) {
        auto test = std::make_unique<Test>();
        try {
            if (QTest::qExec(test.get(), arguments + QStringList{function}) != 0)
                ++failed;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "FAIL!  : %s threw: %s\n", qPrintable(function), e.what());
            ++failed;
        } catch (...) {
            std::fprintf(stderr, "FAIL!  : %s threw an unknown exception\n", qPrintable(function));
            ++failed;
        }
    }
    std::printf("%d of %d test functions failed\n", failed, int(functions.size()));
    return failed;
}

} // namespace kestrova::testing

#define KESTROVA_TEST_MAIN(Test)                                                                                       \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        kestrova::GuardedApplication app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        kestrova::PinHash::set_work(kestrova::PinHash::Work::Least);                                                   \
        return kestrova::testing::run_isolated<Test>(argc, argv);                                                      \
    }
