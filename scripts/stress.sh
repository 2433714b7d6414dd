#!/usr/bin/env bash
# The long proof that the shop loses nothing: the crash test with 1,000 kills of a
# program in the middle of selling, two copies selling on the same file for a minute,
# and every fuzz target for a bounded time. Takes about ten minutes on two cores.
#
#   KESTROVA_KILLS               kills of the selling program (default 1000)
#   KESTROVA_CONCURRENT_SECONDS  how long the two copies sell at once (default 60)
#   KESTROVA_FUZZ_SECONDS        how long each fuzz target runs (default 60)
#
# A fuzz target that finds a failure leaves the input in build/fuzz/artifacts/<target>/;
# each such input belongs in tests/core/test_fuzz_regressions.cpp once mended.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
export QT_QPA_PLATFORM=offscreen
export KESTROVA_KILLS="${KESTROVA_KILLS:-1000}"
export KESTROVA_CONCURRENT_SECONDS="${KESTROVA_CONCURRENT_SECONDS:-60}"
FUZZ_SECONDS="${KESTROVA_FUZZ_SECONDS:-60}"
JOBS="$(nproc)"

cmake -S "$ROOT" -B "$ROOT/build/stress" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$ROOT/build/stress" --parallel "$JOBS" \
    --target test_crash_safety test_concurrency sale_writer lock_holder

failed=0
echo "== A sale killed mid-way, $KESTROVA_KILLS times"
"$ROOT/build/stress/tests/test_crash_safety" || failed=1
echo "== Two copies selling on one file for $KESTROVA_CONCURRENT_SECONDS s"
"$ROOT/build/stress/tests/test_concurrency" two_copies_selling_at_once_lose_nothing || failed=1

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTROVA_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
targets=()
for source in "$ROOT"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
cmake --build "$ROOT/build/fuzz" --parallel "$JOBS" --target "${targets[@]}"

summary=()
for target in "${targets[@]}"; do
    echo "== Fuzzing $target for $FUZZ_SECONDS s"
    corpus="$ROOT/build/fuzz/corpus/$target"
    artifacts="$ROOT/build/fuzz/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    log="$ROOT/build/fuzz/$target.log"
    status=0
    "$ROOT/build/fuzz/fuzz/$target" "$corpus" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    if [ "$status" -ne 0 ]; then
        failed=1
        grep -A2 -E "check failed|ERROR|SUMMARY|runtime error|Test unit written" "$log" | head -n 20 || true
        summary+=("$target: FAILED after ${runs:-?} executions (log: $log)")
    else
        summary+=("$target: ${runs:-?} executions in $FUZZ_SECONDS s, no failure")
    fi
done

echo "== Summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
