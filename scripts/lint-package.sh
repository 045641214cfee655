#!/usr/bin/env bash
# Checks the Debian package with lintian (installed here if missing: no build or test needs it)
# and the installed tree with appstreamcli validate-tree (metainfo, desktop entry and icon
# together). Fails on any lintian error; warnings and notes are printed.
# usage: scripts/lint-package.sh [PACKAGE.deb]   (default: the one scripts/package.sh built)
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls build-package/rm2260-control_*_amd64.deb 2>/dev/null | tail -n 1 || true)}
if [[ -z "$deb" || ! -f "$deb" ]]; then
  echo "error: no package given and none in build-package/; run scripts/package.sh first" >&2
  exit 1
fi
command -v lintian >/dev/null || scripts/install-deps.sh lintian

echo "== lintian $deb"
lintian --fail-on error --display-info "$deb"

echo "== appstreamcli validate-tree"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
appstreamcli validate-tree --no-net "$tree"
echo "package checks passed"
