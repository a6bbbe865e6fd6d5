#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test; then builds the threading
# stress tests with ThreadSanitizer and runs them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"

build="$here/build"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 900)

if [ -x "$here/scripts/test-tsan.sh" ]; then
  "$here/scripts/test-tsan.sh"
fi
