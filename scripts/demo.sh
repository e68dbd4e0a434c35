#!/usr/bin/env bash
# Shows the crash reporter's main job. Filled in as the crash reporter lands.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The crash reporter is not built yet."
