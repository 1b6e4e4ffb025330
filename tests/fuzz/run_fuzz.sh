#!/usr/bin/env bash
# Fuzzes one target for a bounded time, as a CTest entry:
#   run_fuzz.sh FUZZER SEED_CORPUS FINDINGS_DIR SECONDS
# The committed seed corpus is only read: new units go to a temporary folder that is removed after
# the run, and a crash (or sanitizer report, leak, slow input) leaves its reproducer in
# FINDINGS_DIR, under the build tree. Exit status 1 on a finding, with the report, the reproducer's
# path and the command that replays it.
set -uo pipefail
fuzzer=${1:?fuzzer} seeds=${2:?seed corpus} findings=${3:?findings folder} seconds=${4:?seconds}
mkdir -p "$findings"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/fuzz.log"
# One job, bounded memory and per-input time; the seeds are read after the working folder, which
# receives every new unit.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$work" "$seeds" > "$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  cat "$log"
  reproducer=$(grep -oE "Test unit written to .*" "$log" | tail -1 | sed 's/^Test unit written to //')
  echo
  echo "$(basename "$fuzzer"): FAILED (status $status)"
  if [ -n "$reproducer" ]; then
    echo "reproducer: $reproducer"
    echo "replay:     $fuzzer $reproducer"
  fi
  exit 1
fi
grep -E "^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE)" "$log" || tail -3 "$log"
exit 0
