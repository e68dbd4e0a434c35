#!/usr/bin/env bash
# Compiler launcher of the header check: runs clang in place of the project's
# compiler. The precompiled header of the system headers is built as CMake
# asks; a header's unit is parsed only (-fsyntax-only), and the object file
# the build expects is left empty.
#
#   headercheck-clang.sh <clang++> <project compiler> <arguments...>
set -euo pipefail
clang=$1
shift 2
args=()
out=
header=0
while (($#)); do
    case $1 in
    -o)
        out=$2
        shift 2
        continue
        ;;
    c++-header) header=1 ;;
    esac
    args+=("$1")
    shift
done
if ((header)); then
    # A stale header next to the -include would be read as its own input.
    rm -f "$out"
    # Templates the system headers use are instantiated once, here, not at
    # the end of every unit.
    exec "$clang" -fpch-instantiate-templates "${args[@]}" -o "$out"
fi
"$clang" -fsyntax-only "${args[@]}"
: >"$out"
