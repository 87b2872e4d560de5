#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (60 by default),
# then the text measurer's thread tests built with ThreadSanitizer (build-tsan),
# since a data race does not reliably change the answers the tests compare.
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
tsan=build-tsan/bin/test_text_measurer
if [ -x "$tsan" ]; then
  echo "== test_text_measurer under ThreadSanitizer"
  QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "$tsan" askedFromSeveralThreads 2>&1 | tail -n 40
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
else
  echo "no $tsan: build it with QM_TSAN=ON (make fuzz does)"
  status=1
fi
exit $status
