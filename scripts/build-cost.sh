#!/usr/bin/env bash
# Measures what a build costs, stage by stage: CPU-minutes (user + sys of
# every process a stage starts) and wall minutes, as the README quotes them.
#
#   bash scripts/build-cost.sh [build-dir]
#
# Run it in a fresh clone. For a cold figure, give it an empty compiler cache
# and an empty source cache, e.g.
#   CCACHE_DIR=$(mktemp -d) XDG_CACHE_HOME=$(mktemp -d) bash scripts/build-cost.sh
# JOBS sets the parallel jobs (default: all processors); prefix the command
# with `taskset -c 0,1` to measure a 2-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

declare -a rows
stage() {
    local name=$1
    shift
    local t0 u0 s0 t1 u1 s1
    children_cpu
    u0=$cpu_user s0=$cpu_sys
    t0=$(date +%s.%N)
    "$@"
    t1=$(date +%s.%N)
    children_cpu
    u1=$cpu_user s1=$cpu_sys
    rows+=("$(awk -v n="$name" -v u="$u0" -v s="$s0" -v U="$u1" -v S="$s1" -v a="$t0" -v b="$t1" \
        'BEGIN { printf "| %s | %.1f | %.1f |", n, (U - u + S - s) / 60, (b - a) / 60 }')")
}
# User and system seconds of the finished children of this shell, in
# cpu_user and cpu_sys ("times" must run in this shell, not a subshell).
children_cpu() {
    local tmp
    tmp=$(mktemp)
    times >"$tmp"
    read -r cpu_user cpu_sys < <(tail -n 1 "$tmp" | awk '{ for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t[i] = p[1] * 60 + p[2] } print t[1], t[2] }')
    rm -f "$tmp"
}
# The build's named targets matching a pattern.
targets() {
    ninja -C "$build_dir" -t targets all | grep ': phony' | cut -d: -f1 | grep -v / | grep -E "$1" || true
}
build() {
    local list
    list=$(targets "$1")
    [ -z "$list" ] || cmake --build "$build_dir" -j "$jobs" --target $list >/dev/null
}

stage "configure and Breakpad" cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORVAN_DEBUG_INFO=OFF >/dev/null
stage "library (levels, crash reporter, tools)" build '^(zorvan_(foundation|script|settings|gui|project|mainwindow|editors|services|ide)|crashreport|crashreporter|crashtesthost|crashtestautosend|symbolarchive|esrun|helpindex|packsymbols)$'
stage "header check" build '_headercheck$'
stage "tests" build '^(tst_|zorvan_testsupport$|[a-z]+host$|probedevices)'
stage "benchmarks" build '^(bench_|startup_)'
stage "fuzz replays" build '^fuzz_'
stage "everything else" cmake --build "$build_dir" -j "$jobs"
stage "ctest run" ctest --test-dir "$build_dir" -j "$jobs" --timeout 600 -Q || true

echo "| stage | CPU-minutes | wall minutes |"
echo "|---|---|---|"
printf '%s\n' "${rows[@]}"
