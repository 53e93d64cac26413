#!/usr/bin/env bash
# Runs every fuzz target for a bounded time and prints what each one ran.
# usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
# New inputs go to BUILD_DIR/fuzz/work/corpus/<target>, failing inputs to
# BUILD_DIR/fuzz/work/artifacts/<target>; keep a failing input as a
# regression case under fuzz/regressions/<target>/ once it is fixed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?build folder}"
seconds="${2:?seconds per target}"
shift 2
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(index_reader birth_data_reader search report indexing_pass chart_file chart_computation
    chart_cache ranking_csv settings font_cache time_zone)
fi

declare -A max_len=([report]=16384 [indexing_pass]=8192)
status=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/orvanel_fuzz_$t"
  work="$build/fuzz/work"
  mkdir -p "$work/corpus/$t" "$work/artifacts/$t"
  dirs=("$work/corpus/$t" "$here/corpus/$t")
  [ -d "$here/regressions/$t" ] && dirs+=("$here/regressions/$t")
  case "$t" in index_reader | birth_data_reader | chart_file) dirs+=("$here/../testdata") ;; esac
  log="$work/$t.log"
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LC_ALL=C.UTF-8 \
    "$bin" -max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" -timeout=30 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$t/" "${dirs[@]}" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  corpus=$(ls "$work/corpus/$t" | wc -l)
  if [ "$rc" -eq 0 ]; then
    echo "$t: ${runs:-?} runs in ${took:-?} s, ok ($corpus new inputs kept in $work/corpus/$t)"
  else
    echo "$t: FAILED after ${runs:-?} runs (exit $rc); see $log and $work/artifacts/$t/"
    status=1
  fi
done
exit $status
