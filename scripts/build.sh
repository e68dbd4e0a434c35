#!/usr/bin/env bash
# Configures and builds the project into ${BUILD_DIR:-build}.
# scripts/test.sh builds through this script with the same settings, so that
# either command run after the other finds its build done. Debug information
# is off (a quarter of the compile time and most of the link time; the
# crash-test host keeps its own for the demo's symbols): DEBUG_INFO=ON asks
# for it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DZORVAN_DEBUG_INFO=${DEBUG_INFO:-OFF} "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
