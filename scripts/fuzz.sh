#!/usr/bin/env bash
# Builds libFuzzer targets with clang (ASan + UBSan) in fuzz-build/ and runs them from their corpus.
# Usage: scripts/fuzz.sh [target|all] [seconds] [extra libFuzzer options...]
#   scripts/fuzz.sh fuzz_receive 600
#   scripts/fuzz.sh all 30        (every target in turn, 30 s each: the CI run)
# Findings (crashing inputs) are written to fuzz-build/artifacts/. Builds through ccache when it is
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-fuzz_receive}
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# ))

if ! command -v clang++ >/dev/null; then
  scripts/install-deps.sh clang
fi

source scripts/ccache_launcher.sh
cmake -S . -B fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -Wno-pass-failed" \
  -DRM_FUZZ=ON -DRM_SANITIZE=ON -DRM_QT_FREE_ONLY=ON -DRM_BUILD_TESTS=OFF -DRM_BUILD_BENCH=OFF >/dev/null

if [[ "$target" == all ]]; then
  targets=()
  for source in fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("$name")
  done
else
  targets=("$target")
fi
cmake --build fuzz-build -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

mkdir -p fuzz-build/artifacts
for name in "${targets[@]}"; do
  corpus=fuzz-build/corpus/$name
  mkdir -p "$corpus"
  if [[ -d fuzz/corpus/$name ]]; then
    cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== $name: ${seconds} s"
  fuzz-build/fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=fuzz-build/artifacts/"$name"- "$@" "$corpus"
done
