#!/usr/bin/env bash
# Runs every benchmark built into build/bin.
set -uo pipefail
status=0
shopt -s nullglob
for b in build/bin/bench_*; do
  echo "== ${b##*/}"
  QT_QPA_PLATFORM=offscreen "$b" || status=1
done
exit $status
