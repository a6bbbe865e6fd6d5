#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (Debian's clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer;
# only the framework's core module is compiled) in a folder of their own, then runs each target from its committed
# seed corpus for a bounded time. Fails on a crash, a hang, a leak or a sanitizer report; the input that caused it is
# kept as build-fuzz/crash-<target>-*. Inputs the run discovers go to a scratch folder, never into the corpus.
#   CORVEX_FUZZ_SECONDS  seconds per target (default 15: about a minute for the four)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/stage-times.sh"
build="${CORVEX_FUZZ_BUILD:-$here/build-fuzz}"
seconds="${CORVEX_FUZZ_SECONDS:-15}"

stage "fuzz targets build"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
cmake --build "$build" -j"$(nproc)"

# target and the longest input it is given (somewhat past the reader's cap, so that the cap itself is exercised)
targets=("options_text 70000" "preset_file 70000" "update_reply 70000" "typed_value 512")
scratch="$build/discovered"
rm -rf "$scratch"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
stage "fuzz targets run"
# One target per core at a time; each keeps its own log and exit status.
fuzz_one () {
  local target="$1" max_len="$2" status=0
  mkdir -p "$scratch/$target"
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$build/crash-$target-" "$scratch/$target" "$here/fuzz/corpus/$target" \
    >"$build/fuzz_$target.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz_$target.status"
}
jobs="$(nproc)"
for entry in "${targets[@]}"; do
  read -r target max_len <<<"$entry"
  rm -f "$build/fuzz_$target.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$target" "$max_len" &
done
wait
summary=""
failed=0
for entry in "${targets[@]}"; do
  read -r target _ <<<"$entry"
  log="$build/fuzz_$target.log"
  if [ "$(cat "$build/fuzz_$target.status" 2>/dev/null)" != "0" ]; then
    tail -n 60 "$log" >&2
    echo "Fuzz target $target failed; the input is in $build/crash-$target-*" >&2
    failed=1
    continue
  fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  summary+="$target: $runs executions, no crash"$'\n'
done
[ "$failed" -eq 0 ] || exit 1
stage_end
printf '%s' "$summary"
