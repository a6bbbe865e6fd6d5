#!/usr/bin/env bash
# Installs what the build needs, builds the plug-in, every test and the benchmarks in build-test/, runs
# every test, then the sanitizer builds (scripts/test-sanitizers.sh: the unit tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, the threading stress tests under ThreadSanitizer). Fails when anything fails or when a
# step selects no test at all. Ends with the wall time of each stage.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/stage-times.sh"

stage "install packages"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"

# The screenshot tests write their pictures into a temporary folder instead of skipping, so every paint path runs
# here and under AddressSanitizer.
shots="$(mktemp -d)"
export CORVEX_SCREENSHOT_DIR="$shots" CORVEX_GALLERY_OUT="$shots/gallery.png"

# A folder of its own, with the options forced, so a build folder configured for something else
# (the install command builds no tests) can never make this pass without running anything.
stage "main build (plug-in, tests, benchmarks)"
build="$here/build-test"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCORVEX_BUILD_TESTS=ON -DCORVEX_BUILD_BENCH=ON -DCORVEX_BUILD_PLUGIN=ON -DCORVEX_SANITIZE= -DCORVEX_RESOURCES_FROM=
cmake --build "$build" -j"$jobs"
stage "main tests (ctest)"
(cd "$build" && ctest --output-on-failure --no-tests=error -j"$jobs" --timeout 900)

# The lanes' scalar form, the path a compiler without vector types takes (tests/CMakeLists.txt): the signal tests and
# the chain's fingerprint tests built with it, run whole. Every test must run, and the chain, stage and engine renders
# must each be compared with the reference renders the main tests wrote (--corvex_render_require).
stage "scalar-lane tests (build)"
cmake --build "$build" -j"$jobs" --target scalar_lane_tests
stage "scalar-lane tests (run)"
(cd "$build/tests" && CORVEX_TEST=1 CORVEX_REQUIRE_TESTS=1 CORVEX_RENDER_REFERENCE="$build/tests/reference_renders" \
  ./scalar_lane_tests --gtest_brief=1 --corvex_render_require=compare:chain,stages,engine)
stage_end

bash "$here/scripts/test-sanitizers.sh" "$build"
bash "$here/scripts/test-fuzz.sh"
