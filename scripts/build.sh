#!/usr/bin/env bash
# Configures and builds the Release tree in build/. Uses ccache when it is installed, so a second
# checkout of the same sources (a worktree, a fresh clone) rebuilds from the cache.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
source scripts/ccache_launcher.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build -j "$jobs"
