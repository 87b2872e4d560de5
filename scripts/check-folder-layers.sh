#!/usr/bin/env bash
# Checks that the folders of src form layers in the order the README declares
# in one sentence of its Code section: "The folders of `src` form layers,
# lowest first: model, platform, ..., app." (the sentence may wrap over lines).
# A file may refer to its own folder and to the folders before it, never to
# one after it.
#   check-folder-layers.sh [src folder [README]]
#     (default: the src folder and README.md next to this script's folder)
#
# It fails (exit 1) when
# - a folder of src is missing from the list, or the list names a folder that
#   src does not hold, or names one twice;
# - a file of a folder (any .h, .hpp, .cpp or .cc, at any depth: src/low/sub/x.cpp
#   belongs to low) includes a file of a folder after it, written
#   #include "high/x.h" or #include <high/x.h>. An include counts only when its
#   first path part is a folder of src: <QWidget>, <functional>, <QtCore/QList>
#   and "sibling.h" are not looked at;
# - a header of a folder forward-declares a type (a line starting "class X;"
#   or "struct X;") that a header of a folder after it defines (a line starting
#   "class X" or "struct X" followed by "{", ":" or "final", or ending after the
#   name with "{" or ":" starting the next line).
# On success it prints one line naming the order it checked.
#
# It reads text, not C++, so it has limits:
# - an include inside a /* */ comment or an #if 0 block counts; one reached
#   through "../" or a macro does not;
# - only declarations and definitions that start their line are seen: a nested
#   type, a type in an indented namespace block, a template written on one
#   line with its "class X", or a definition with a macro before its name is
#   not known;
# - a type is known by its bare name, namespaces aside: a type defined in
#   headers of two folders is taken to be the lower one's, and a type defined
#   only in a .cpp file is not known at all.
set -euo pipefail
shopt -s nullglob

here=$(dirname "$0")
src=${1:-$here/../src}
readme=${2:-$here/../README.md}
if [[ ! -d $src ]]; then
    echo "check-folder-layers: no folder $src" >&2
    exit 2
fi
if [[ ! -f $readme ]]; then
    echo "check-folder-layers: no file $readme" >&2
    exit 2
fi
srcname=$(basename "$(cd "$src" && pwd)")
readmename=$(basename "$readme")

# The declared order: the README joined into one line, the list between the
# sentence's colon and its full stop.
read -ra order <<<"$(tr '\r\n' '  ' <"$readme" |
    sed -n 's/.*form layers, lowest first:\([^.]*\)\..*/\1/p' | tr -d '`' | tr ',' ' ')"
if ((${#order[@]} == 0)); then
    echo "$readmename declares no order of the folders of $srcname: no sentence" \
        "\"The folders of \`src\` form layers, lowest first: ...\"."
    exit 1
fi

folders=()
for dir in "$src"/*/; do
    dir=${dir%/}
    folders+=("${dir##*/}")
done

# The list and the folders must match one for one.
problems=$(
    printf '%s\n' "${order[@]}" | sort | uniq -d |
        sed "s/^/$readmename lists this folder twice: /"
    comm -23 <(printf '%s\n' "${folders[@]}" | sort -u) <(printf '%s\n' "${order[@]}" | sort -u) |
        sed "s/^/$readmename's order of the layers leaves out the folder $srcname\//"
    comm -13 <(printf '%s\n' "${folders[@]}" | sort -u) <(printf '%s\n' "${order[@]}" | sort -u) |
        sed "s/^/$readmename's order of the layers names a folder $srcname does not hold: /"
)
if [[ -n $problems ]]; then
    echo "$problems"
    exit 1
fi

cd "$src"
files=()
if ((${#folders[@]} > 0)); then
    mapfile -t files < <(find "${folders[@]}" -type f \
        \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) | LC_ALL=C sort)
fi

# One line per reference that points up: "src/file:line: text (why)".
upward=$(
    if ((${#files[@]} > 0)); then
        awk -v order="${order[*]}" -v src="$srcname" '
        function trimmed(s) { sub(/^[[:space:]]+/, "", s); sub(/[[:space:]]+$/, "", s); return s }
        # A definition of type name in this file (a header), at line at.
        function define(name, at) {
            if (!(name in defrank) || rank[folder] < defrank[name]) {
                defrank[name] = rank[folder]
                deffolder[name] = folder
                defwhere[name] = src "/" FILENAME ":" at
            }
        }
        BEGIN {
            n = split(order, names, " ")
            for (i = 1; i <= n; i++) rank[names[i]] = i
        }
        FNR == 1 {
            split(FILENAME, parts, "/")
            folder = parts[1]
            header = FILENAME ~ /\.(h|hpp)$/
            pending = ""
        }
        { sub(/\r$/, "") }

        /^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/ {
            path = $0
            sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/, "", path)
            if (match(path, /^[^"<>\/]+\//)) {
                to = substr(path, 1, RLENGTH - 1)
                if ((to in rank) && rank[to] > rank[folder])
                    printf "%s/%s:%d: %s (%s includes %s, above it)\n", src, FILENAME, FNR, trimmed($0), folder, to
            }
            next
        }
        !header { next }

        # A "class X" line that ended at its name: the next line that is not
        # blank tells whether it defines X.
        pending != "" && /[^[:space:]]/ {
            if ($0 ~ /^[[:space:]]*[{:]/)
                define(pending, pendingline)
            pending = ""
        }
        /^(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*;/ {
            name = $0
            sub(/^(class|struct)[[:space:]]+/, "", name)
            sub(/[^A-Za-z0-9_].*/, "", name)
            ndecl++
            declname[ndecl] = name
            declfolder[ndecl] = folder
            declwhere[ndecl] = src "/" FILENAME ":" FNR
            decltext[ndecl] = trimmed($0)
            next
        }
        /^(class|struct)[[:space:]]+[A-Za-z_]/ {
            name = $0
            sub(/^(class|struct)[[:space:]]+/, "", name)
            rest = name
            sub(/[^A-Za-z0-9_].*/, "", name)
            sub(/^[A-Za-z0-9_]+[[:space:]]*/, "", rest)
            if (rest ~ /^([{:]|final([^A-Za-z0-9_]|$))/)
                define(name, FNR)
            else if (rest ~ /^(\/\/.*)?$/) {
                pending = name
                pendingline = FNR
            }
        }

        END {
            for (i = 1; i <= ndecl; i++) {
                name = declname[i]
                if ((name in defrank) && defrank[name] > rank[declfolder[i]])
                    printf "%s: %s (%s declares a type of %s, above it, defined at %s)\n", declwhere[i], decltext[i], declfolder[i], deffolder[name], defwhere[name]
            }
        }' "${files[@]}" </dev/null
    fi | LC_ALL=C sort -t: -k1,1 -k2,2n
)

if [[ -n $upward ]]; then
    echo "Files of $srcname refer to a folder above their own in the order of $readmename:"
    echo "$upward"
    exit 1
fi
echo "$srcname folders form layers, lowest first: ${order[*]}"
