#!/usr/bin/env bash
# Compiler launcher of the header check: runs clang in place of the project's
# compiler. The precompiled header of the system headers is built as CMake
# asks; a header's unit is parsed only (-fsyntax-only, through
# headercheck-cache.py), and the object file the build expects is left empty.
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
    # Through the compiler cache when there is one, with the settings of
    # cmake/Ccache.cmake (this launcher takes the place of its own).
    if command -v ccache >/dev/null; then
        export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=$(cd "$(dirname "$0")/.." && pwd)
        export CCACHE_BASEDIR CCACHE_NOHASHDIR=1
        exec ccache "$clang" -fpch-instantiate-templates "${args[@]}" -o "$out"
    fi
    exec "$clang" -fpch-instantiate-templates "${args[@]}" -o "$out"
fi
# A unit whose check passed before, with every file it read unchanged, is
# not parsed again (the compiler cache cannot keep a parse without output).
# The system's Python: a version manager's shim in PATH costs more to start
# than a cached check.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" -S "$(dirname "$0")/headercheck-cache.py" "$clang" "$out" "${args[@]}"
