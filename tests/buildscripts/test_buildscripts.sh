#!/usr/bin/env bash
# The README's two commands (scripts/build.sh for the main job, scripts/test.sh
# for the tests) share one configuration of the build folder: whichever runs
# second rebuilds at most a handful of steps of what the first built.
#
# It runs each script for real into the same, empty scratch build folder, with
# the expensive parts stood in for: nothing is installed, `cmake --build` and
# ctest do nothing. Ninja reruns a step when its command line changes (or an
# input the configuration wrote changes), so the commands of every step and
# the files each configuration wrote are compared. Comparing the two fresh
# configurations covers both orders: a setting one script leaves to CMake's
# cache keeps the other's value, which equals its own when the fresh ones do.
#
#   test_buildscripts.sh [source folder]
#
# Environment: ZORVAN_REBUILD_ALLOWED, the steps the second command may rerun
# (default 5).
set -euo pipefail
export LC_ALL=C
source_dir=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
allowed=${ZORVAN_REBUILD_ALLOWED:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build
shims=$scratch/shims
mkdir -p "$shims"

real_cmake=$(command -v cmake)
cat >"$shims/cmake" <<EOF
#!/bin/sh
# Configures for real; the build itself is what this check avoids.
[ "\$1" = --build ] && exit 0
exec "$real_cmake" "\$@"
EOF
cat >"$shims/ctest" <<'EOF'
#!/bin/sh
exit 0
EOF
# The installer checks what is there as if it were root and installs nothing.
real_id=$(command -v id)
cat >"$shims/id" <<EOF
#!/bin/sh
[ "\$1" = -u ] && { echo 0; exit 0; }
exec "$real_id" "\$@"
EOF
cat >"$shims/apt-get" <<'EOF'
#!/bin/sh
exit 0
EOF
chmod +x "$shims"/*

# What the README's commands get: their defaults, not the caller's choices.
unset DEBUG_INFO BUILD_TYPE
run() {
    local script=$1
    if ! PATH=$shims:$PATH BUILD_DIR=$build bash "$source_dir/scripts/$script" >"$scratch/log" 2>&1; then
        echo "scripts/$script failed:" >&2
        cat "$scratch/log" >&2
        exit 1
    fi
}
# Every step's command, and a checksum of each file the configuration wrote
# (sources it generates, response files, the precompiled headers' inputs).
plan() {
    {
        ninja -C "$build" -t commands
        (cd "$build" && find . -type f ! -path './CMakeFiles/*' ! -name '*.ninja' ! -name '.ninja_*' \
            ! -name CMakeCache.txt ! -name compile_commands.json ! -name CTestTestfile.cmake \
            ! -path './test-results/*' -print0 | xargs -0 -r sha1sum | sed 's/^/file /')
    } | sort
}

for script in test.sh build.sh; do
    rm -rf "$build"
    run "$script"
    plan >"$scratch/plan.$script"
done
# What the second command reruns, whichever it is.
changed=$(comm -13 "$scratch/plan.test.sh" "$scratch/plan.build.sh" | wc -l)
other=$(comm -23 "$scratch/plan.test.sh" "$scratch/plan.build.sh" | wc -l)
[ "$other" -le "$changed" ] || changed=$other
echo "scripts/test.sh and scripts/build.sh: $changed step commands or files differ (at most $allowed may)"
if [ "$changed" -gt "$allowed" ]; then
    comm -3 "$scratch/plan.test.sh" "$scratch/plan.build.sh" | head -n 6 | cut -c1-400
    exit 1
fi
