#!/usr/bin/env bash
# Builds the processor tests with ThreadSanitizer and runs the threading stress tests under it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-tsan"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEX_TSAN=ON \
  -DCORVEX_BUILD_PLUGIN=OFF -DCORVEX_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target processor_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/tsan.supp"
"$build/tests/processor_tests_artefacts/RelWithDebInfo/processor_tests" --gtest_filter='ThreadingStress.*:MeterThreads*:*Threads*'
