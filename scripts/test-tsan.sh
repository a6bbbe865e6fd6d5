#!/usr/bin/env bash
# Builds the processor tests with ThreadSanitizer and runs the threading stress tests under it. Each
# pattern below must select at least one test, so a renamed test cannot drop out silently.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-tsan"
patterns=(
  'ThreadingStress.*'
  'QM_Meter_Manager.WriterAndReaderThreadsShareOnlyPublishedValues'
)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEX_TSAN=ON \
  -DCORVEX_BUILD_TESTS=ON -DCORVEX_BUILD_PLUGIN=OFF -DCORVEX_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target processor_tests
tests="$build/tests/processor_tests"
for p in "${patterns[@]}"; do
  if ! "$tests" --gtest_list_tests --gtest_filter="$p" | grep -q '^  '; then
    echo "ThreadSanitizer filter '$p' selects no test" >&2
    exit 1
  fi
done
filter="$(IFS=:; echo "${patterns[*]}")"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/tsan.supp"
"$tests" --gtest_filter="$filter"
