#!/usr/bin/env bash
# The sanitizer builds, each in a folder of its own, embedding the resources the main test build generated
# (given as the first argument) instead of running the generators under a sanitizer:
#   - the unit tests under AddressSanitizer with UndefinedBehaviorSanitizer;
#   - the threading stress tests under ThreadSanitizer.
# Every filter must select at least one test, so a renamed test cannot drop out silently.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/stage-times.sh"
resources="${1:?usage: test-sanitizers.sh <build folder with generated resources>}"
jobs="$(nproc)"

configure () {
  cmake -S "$here" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEX_SANITIZE="$2" \
    -DCORVEX_BUILD_TESTS=ON -DCORVEX_BUILD_PLUGIN=OFF -DCORVEX_BUILD_BENCH=OFF -DCORVEX_RESOURCES_FROM="$resources"
}

# run <test program> <filter>...: fails when a filter selects nothing, then runs them all, split over one process
# per core (GoogleTest's sharding; each process has a home and a log of its own). Fails when any process fails.
run () {
  local program="$1"; shift
  for p in "$@"; do
    listed="$("$program" --gtest_list_tests --gtest_filter="$p")"
    if ! grep -q '^  ' <<<"$listed"; then
      echo "Sanitizer filter '$p' selects no test in $(basename "$program")" >&2
      exit 1
    fi
  done
  local filter logs=() pids=() status=0 i
  filter="$(IFS=:; echo "$*")"
  for ((i = 0; i < jobs; ++i)); do
    logs+=("$(mktemp)")
    GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$i" "$program" --gtest_filter="$filter" >"${logs[$i]}" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "${logs[$i]}"
    rm -f "${logs[$i]}"
  done
  return "$status"
}

stage "ASan+UBSan build"
asan="$here/build-asan"
configure "$asan" address
asan_programs=(processor_tests dsp_tests widgets_tests)
for layer in editor panels browser; do
  [ -d "$here/tests/$layer" ] && asan_programs+=("${layer}_tests")
done
cmake --build "$asan" -j"$jobs" --target "${asan_programs[@]}"
stage "ASan+UBSan tests"
# JUCE loads FFTW at run time and unloads it again, which leaves FFTW's own planner memory in an unnamed
# module that no suppression can name; loaded up front, it stays loaded and is named (tests/lsan.supp).
fftw="$(ls /usr/lib/*/libfftw3f.so.3 2>/dev/null | head -n 1 || true)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for program in "${asan_programs[@]}"; do
  LD_PRELOAD="$fftw" run "$asan/tests/$program" '*'
done

stage "TSan build"
tsan="$here/build-tsan"
configure "$tsan" thread
# One program of the threading tests' sources only (tests/CMakeLists.txt).
cmake --build "$tsan" -j"$jobs" --target threading_tests
stage "TSan tests"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/tsan.supp"
run "$tsan/tests/threading_tests" \
  'ThreadingStress.*' \
  'QM_Meter_Manager.WriterAndReaderThreadsShareOnlyPublishedValues'
# The editor open, its panels played on the message thread while blocks run.
run "$tsan/tests/threading_tests" 'Panels_ThreadingStress.*'
run "$tsan/tests/threading_tests" 'State_Restore_Threading.*'
stage_end
