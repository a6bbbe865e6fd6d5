#!/usr/bin/env bash
# Installs what the build needs, builds the plug-in, every test and the benchmarks in build-test/, runs
# every test, then the sanitizer builds (scripts/test-sanitizers.sh: the unit tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, the threading stress tests under ThreadSanitizer). Fails when anything fails or when a
# step selects no test at all.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"

# A folder of its own, with the options forced, so a build folder configured for something else
# (the install command builds no tests) can never make this pass without running anything.
build="$here/build-test"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCORVEX_BUILD_TESTS=ON -DCORVEX_BUILD_BENCH=ON -DCORVEX_BUILD_PLUGIN=ON -DCORVEX_SANITIZE= -DCORVEX_RESOURCES_FROM=
cmake --build "$build" -j"$jobs"
(cd "$build" && ctest --output-on-failure --no-tests=error -j"$jobs" --timeout 900)

bash "$here/scripts/test-sanitizers.sh" "$build"
bash "$here/scripts/test-fuzz.sh"
