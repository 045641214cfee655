#!/usr/bin/env bash
# Builds a libFuzzer target with clang (ASan + UBSan) in fuzz-build/ and runs it for a given time.
# Usage: scripts/fuzz.sh [target] [seconds] [extra libFuzzer options...]
#   scripts/fuzz.sh fuzz_receive 600
# Not part of ctest or CI. Findings (crashing inputs) are written to fuzz-build/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-fuzz_receive}
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# ))

if ! command -v clang++ >/dev/null; then
  scripts/install-deps.sh clang
fi

cmake -S . -B fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -Wno-pass-failed" \
  -DRM_FUZZ=ON -DRM_SANITIZE=ON -DRM_QT_FREE_ONLY=ON -DRM_BUILD_BENCH=OFF >/dev/null
cmake --build fuzz-build -j "$(nproc 2>/dev/null || echo 2)" --target "$target"

corpus=fuzz-build/corpus/$target
mkdir -p "$corpus" fuzz-build/artifacts
if [[ -d fuzz/corpus/$target ]]; then
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
fi

exec fuzz-build/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix=fuzz-build/artifacts/ "$@" "$corpus"
