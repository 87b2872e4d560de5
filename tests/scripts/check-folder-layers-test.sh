#!/usr/bin/env bash
# Runs scripts/check-folder-layers.sh on a small src of three folders (low, mid,
# high, in that order in a small README), once clean and once per planted
# reference, and checks both its exit status and the line it names.
#   check-folder-layers-test.sh [check-folder-layers.sh]
set -uo pipefail

check=${1:-$(dirname "$0")/../../scripts/check-folder-layers.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The clean fixture: each folder includes and declares only those below it.
fixture=$work/clean
mkdir -p "$fixture"/src/{low,mid,high}
cat >"$fixture/README.md" <<'EOF'
# Mini

## Code
- The folders of `src` form layers, lowest first: low,
  mid, high. A folder includes only folders below it.
EOF
cat >"$fixture/src/low/low.h" <<'EOF'
#pragma once
struct LowThing
{
    int size = 0;
};
EOF
printf '#include "low/low.h"\n' >"$fixture/src/low/low.cpp"
cat >"$fixture/src/mid/mid.h" <<'EOF'
#pragma once
#include <functional>
#include "low/low.h"
class MidThing final
{
};
EOF
cat >"$fixture/src/high/high.h" <<'EOF'
#pragma once
#include <QWidget>
#include <mid/mid.h>
class LowThing;
class HighThing
    : public QWidget
{
};
struct HighPart : LowThing {
};
EOF
printf '#include "high/high.h"\n' >"$fixture/src/high/high.cpp"

# expected status | text the output must hold | how to plant it (run in the copy)
cases=(
    '0|lowest first: low mid high|true'
    '0|lowest first: low mid high|printf "#include <low/low.h>\n#include <QtCore/QList>\n" >>src/high/high.cpp'
    '1|src/low/low.cpp:2: #include <high/high.h>|printf "#include <high/high.h>\n" >>src/low/low.cpp'
    '1|src/low/sub/x.cpp:1: #include "high/high.h"|mkdir src/low/sub && printf "#include \"high/high.h\"\n" >src/low/sub/x.cpp'
    '1|src/mid/mid.h:7: class HighThing;|printf "class HighThing;\n" >>src/mid/mid.h'
    '1|src/low/low.h:6: struct HighPart;|printf "struct HighPart;\n" >>src/low/low.h'
    '1|MidThing; (low declares a type of mid|printf "class MidThing;\n" >>src/low/low.h'
    '1|leaves out the folder src/extra|mkdir src/extra && touch src/extra/extra.h'
    '1|names a folder src does not hold: mid|rm -r src/mid'
    '1|declares no order|sed -i "s/form layers/are layers/" README.md'
)

failures=0
for i in "${!cases[@]}"; do
    IFS='|' read -r expected text plant <<<"${cases[$i]}"
    copy=$work/case$i
    cp -r "$fixture" "$copy"
    (cd "$copy" && eval "$plant") || { echo "case $i: could not plant: $plant"; failures=$((failures + 1)); continue; }
    output=$(bash "$check" "$copy/src" "$copy/README.md" 2>&1)
    status=$?
    if [[ $status != "$expected" ]] || ! grep -qF -- "$text" <<<"$output"; then
        echo "FAIL case $i ($plant): exit $status, expected $expected and a line holding: $text"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok   case $i ($plant): exit $status"
    fi
done
((failures == 0)) || { echo "$failures of ${#cases[@]} cases failed"; exit 1; }
echo "all ${#cases[@]} cases passed"
