#!/usr/bin/env bash
# Checks that the folders of src/ form layers: no two folders include each
# other, and the folders' includes make no cycle at all. A file of folder A
# that includes "B/..." makes A depend on B.
#   check-folder-layers.sh [src folder]     (default: the src next to this script)
set -euo pipefail

src=${1:-$(dirname "$0")/../src}
cd "$src"

# One "from to" line per folder that includes another, with the files that do.
edges=$(
    for dir in */; do
        from=${dir%/}
        grep -HoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[A-Za-z0-9_]+/' \
            "$from"/*.h "$from"/*.cpp 2>/dev/null || true
    done | awk -F: '{
        split($1, f, "/"); from = f[1]
        to = $2; sub(/^.*"/, "", to); sub(/\/$/, "", to)
        if (to != from) print from, to, $1
    }' | sort -u
)

status=0

# Pairs that include each other.
pairs=$(awk '{ dep[$1 " " $2] = dep[$1 " " $2] " " $3 }
    END {
        for (k in dep) {
            split(k, p, " ")
            back = p[2] " " p[1]
            if ((back in dep) && p[1] < p[2])
                printf "%s <-> %s\n  %s/ includes %s/ in%s\n  %s/ includes %s/ in%s\n", p[1], p[2], p[1], p[2], dep[k], p[2], p[1], dep[back]
        }
    }' <<<"$edges")
if [[ -n $pairs ]]; then
    echo "Folders of src that include each other:"
    echo "$pairs"
    status=1
fi

# Any longer cycle: tsort refuses a graph with a loop and names its folders.
if ! cycle=$(awk '{ print $1, $2 }' <<<"$edges" | sort -u | tsort 2>&1 >/dev/null); then
    echo "The folders' includes make a cycle:"
    echo "$cycle" | sed -n 's/^tsort: //p'
    status=1
fi

if [[ $status == 0 ]]; then
    echo "src folders form layers (lowest first):"
    awk '{ print $1, $2 }' <<<"$edges" | sort -u | tsort | tac | tr '\n' ' '
    echo
fi
exit $status
