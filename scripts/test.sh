#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The main job's build, settings and all: either command after the other
# builds nothing again (tests/buildscripts checks it).
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# Each shard writes its results there; the skipped tests are listed at the end
# (ctest's brief output does not show them).
rm -rf "$build_dir/test-results"
status=0
ctest --test-dir "$build_dir" -j "${JOBS:-$(nproc)}" --output-on-failure --timeout 600 || status=$?
python3 scripts/skipped-tests.py "$build_dir/test-results"
exit "$status"
