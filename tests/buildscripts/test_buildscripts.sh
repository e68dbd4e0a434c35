#!/usr/bin/env bash
# The README's two commands (scripts/build.sh for the main job, scripts/test.sh
# for the tests) share one configuration of the build folder: whichever runs
# second rebuilds at most a handful of steps of what the first built.
#
# It runs both scripts for real into one scratch build folder, in both orders,
# with the expensive parts stood in for: nothing is installed, `cmake --build`
# and ctest do nothing. Ninja reruns a step when its command line changes (or
# an input the configuration wrote changes), so after each configuration the
# commands of every step and the files the configuration wrote are compared
# with those of the configuration before.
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

status=0
previous=
for script in test.sh build.sh test.sh; do
    run "$script"
    plan >"$scratch/plan.$script.new"
    if [ -n "$previous" ]; then
        changed=$(comm -13 "$scratch/plan.$previous" "$scratch/plan.$script.new" | wc -l)
        echo "scripts/$script after scripts/$previous: $changed steps or files differ (at most $allowed may)"
        if [ "$changed" -gt "$allowed" ]; then
            comm -13 "$scratch/plan.$previous" "$scratch/plan.$script.new" | head -n 5 | cut -c1-400
            status=1
        fi
    fi
    mv "$scratch/plan.$script.new" "$scratch/plan.$script"
    previous=$script
done
exit "$status"
