#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless.
# A second pass builds and runs the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer; set KESTROVA_SKIP_SANITIZERS=1 to skip it while developing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
export QT_QPA_PLATFORM=offscreen

build "$ROOT/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
(cd "$ROOT/build/test" && ctest --output-on-failure --timeout 900)

if [ "${KESTROVA_SKIP_SANITIZERS:-0}" != "1" ]; then
    build "$ROOT/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DKESTROVA_SANITIZE=ON
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # The sanitizers print their own stack; a debugger attached on abort only waits out the timeout.
    export QTEST_DISABLE_STACKTRACE=1
    (cd "$ROOT/build/sanitize" && ctest --output-on-failure --timeout 1800)
fi
