#!/usr/bin/env bash
# Builds the Qt-free libraries and their tests with a sanitizer and runs those tests.
# Usage: scripts/sanitize.sh asan|tsan [ctest -R pattern]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
#   tsan: ThreadSanitizer in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-asan}
pattern=${2:-}
case "$kind" in
  asan) dir=build-asan; option=-DRM_SANITIZE=ON ;;
  tsan) dir=build-tsan; option=-DRM_TSAN=ON ;;
  *) echo "usage: $0 asan|tsan [ctest pattern]" >&2; exit 2 ;;
esac

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRM_QT_FREE_ONLY=ON "$option" >/dev/null
cmake --build "$dir" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
args=(--output-on-failure -j "$jobs" --timeout 600)
[[ -n "$pattern" ]] && args+=(-R "$pattern")
ctest --test-dir "$dir" "${args[@]}"
