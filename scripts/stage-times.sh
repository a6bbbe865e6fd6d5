# Sourced by the test scripts: times each named stage of a run and prints every stage's wall time when the
# outermost script ends, whether it passed or failed.
#   stage "<name>"   ends the running stage (if any) and starts the next
#   stage_end        ends the running stage
if [ -z "${CORVEX_STAGE_TIMES:-}" ]; then
  CORVEX_STAGE_TIMES="$(mktemp)"
  CORVEX_STAGE_OWNER=$$
  export CORVEX_STAGE_TIMES CORVEX_STAGE_OWNER
fi
corvex_stage_name=""
corvex_stage_start=0

stage_end () {
  if [ -n "$corvex_stage_name" ]; then
    printf '%-48s %6d s%s\n' "$corvex_stage_name" $((SECONDS - corvex_stage_start)) "${1:-}" >>"$CORVEX_STAGE_TIMES"
    corvex_stage_name=""
  fi
}

stage () {
  stage_end
  corvex_stage_name="$1"
  corvex_stage_start=$SECONDS
}

corvex_stage_exit () {
  local rc=$?
  if [ "$rc" -ne 0 ]; then stage_end "   FAILED (exit $rc)"; else stage_end; fi
  if [ "${CORVEX_STAGE_OWNER:-}" = "$$" ]; then
    echo
    echo "==== Wall time of each stage ===="
    cat "$CORVEX_STAGE_TIMES"
    printf '%-48s %6d s\n' "total" "$SECONDS"
    rm -f "$CORVEX_STAGE_TIMES"
  fi
  return "$rc"
}
trap corvex_stage_exit EXIT
