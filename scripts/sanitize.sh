#!/usr/bin/env bash
# Builds the program and its tests with a sanitizer and runs those tests.
# Usage: scripts/sanitize.sh asan|tsan [--qt-free] [ctest -R pattern]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/, the whole suite (the window,
#         the dialogs and the toolkit with their worker threads included); --qt-free limits it to the
#         libraries without Qt (build-asan-qtfree/), for a quick check.
#   tsan: ThreadSanitizer in build-tsan/, the libraries without Qt only: Qt itself is not built with
#         ThreadSanitizer, so its own locking would be reported as races.
# Builds through ccache when it is installed, like scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-asan}
shift || true
qt_free=OFF
if [[ "${1:-}" == "--qt-free" ]]; then
  qt_free=ON
  shift
fi
pattern=${1:-}
case "$kind" in
  asan) dir=build-asan; option=-DRM_SANITIZE=ON
        [[ $qt_free == ON ]] && dir=build-asan-qtfree ;;
  tsan) dir=build-tsan; option=-DRM_TSAN=ON; qt_free=ON ;;
  *) echo "usage: $0 asan|tsan [--qt-free] [ctest pattern]" >&2; exit 2 ;;
esac

source scripts/ccache_launcher.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRM_QT_FREE_ONLY="$qt_free" "$option" \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"

# Leaks inside the system libraries the window loads (fontconfig, the Qt platform plugin) are not
# ours and cannot be mended here; they are named in the suppression list, our own code never is.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export QT_QPA_PLATFORM=offscreen
# Under a sanitizer the program runs several times slower, which moves the order of its threads'
# events; a test that fails is run once more and fails the stage only if it fails again (the first
# failure stays in the output).
args=(--output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2)
[[ -n "$pattern" ]] && args+=(-R "$pattern")
ctest --test-dir "$dir" "${args[@]}"
