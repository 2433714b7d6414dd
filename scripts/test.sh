#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless.
# A second pass builds and runs the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer; set KESTROVA_SKIP_SANITIZERS=1 to skip it while developing.
# Each pass runs inside a throw-away PostgreSQL server (postgresql-common's pg_virtualenv)
# that is made for it and dropped after it, so the store's tests run on both engines.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The server is for the tests only; a till on SQLite needs none.
install_missing postgresql
export QT_QPA_PLATFORM=offscreen

# Runs ctest in <build dir> with <ctest options> inside a new server. -t keeps the
# cluster in a temporary folder even as root, away from any server the machine has.
# pg_virtualenv sets PGHOST, PGPORT, PGUSER, PGPASSWORD and PGDATABASE for the tests;
# KESTROVA_TEST_PG=1 turns a server the tests cannot reach into a failure, not a skip.
# The server's writes are not flushed to disk: it is thrown away after the run. The tests
# run side by side, one per core: each has its own folders and its own database.
# The tests' shops and the server live in a folder in memory where the machine has one: a test
# makes hundreds of new stores, and waiting on the disk for each of their commits took much
# of the suite's time. The store's own writes and checks are the same on either folder.
with_server_ctest() {
    local dir="$1"
    shift
    local scratch status=0
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
        scratch="$(mktemp -d /dev/shm/kestrova-tests.XXXXXX)"
    else
        scratch="$(mktemp -d)"
    fi
    # The server runs as its own user, which must reach the folder it is made in.
    chmod 0755 "$scratch"
    (cd "$dir" && TMPDIR="$scratch" KESTROVA_TEST_PG=1 pg_virtualenv -t -o fsync=off -o synchronous_commit=off \
        ctest --output-on-failure --parallel "$(nproc)" "$@") || status=$?
    rm -rf "$scratch"
    return "$status"
}

# The tests' stack traces need each function's name and line, not its variables: line tables
# only (-g1) compile a fifth faster than full debug information.
build "$ROOT/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
with_server_ctest "$ROOT/build/test" --timeout 900

if [ "${KESTROVA_SKIP_SANITIZERS:-0}" != "1" ]; then
    build "$ROOT/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DKESTROVA_SANITIZE=ON \
        -DCMAKE_CXX_FLAGS_DEBUG="-g1"
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # The sanitizers print their own stack; a debugger attached on abort only waits out the timeout.
    export QTEST_DISABLE_STACKTRACE=1
    with_server_ctest "$ROOT/build/sanitize" --timeout 1800
fi
