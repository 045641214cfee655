#!/usr/bin/env bash
# Checks every C++ file of the tree against .clang-format without changing any. Needs the formatter
# the layout was written with (clang-format 14): another version lays some lines out differently,
# so without it the check is skipped (exit 77) instead of failing on lines nobody touched.
# Usage: check_format.sh ROOT   (prints the files that differ; exit 1 when any does)
set -euo pipefail
root=${1:?usage: check_format.sh ROOT}
formatter=$(command -v clang-format-14 || true)
if [[ -z "$formatter" ]]; then
  echo "clang-format-14 is not installed; the layout check is skipped"
  exit 77
fi
cd "$root"
status=0
while IFS= read -r -d '' file; do
  if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
    echo "not laid out by .clang-format: ${file#./}"
    status=1
  fi
done < <(find . -path ./tests/format/unformatted -prune -o -path './build*' -prune -o -path ./fuzz-build -prune \
           -o -path ./.git -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
exit $status
