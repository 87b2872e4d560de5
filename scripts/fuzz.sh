#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (60 by default).
set -uo pipefail
seconds=${1:-60}
status=0
shopt -s nullglob
mkdir -p build-fuzz/corpus
for f in build-fuzz/bin/fuzz_*; do
  name=${f##*/}
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  if [ -d "fuzz/seeds/$name" ]; then cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true; fi
  echo "== $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12 || status=1
done
exit $status
