#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those that are missing.
# Runs without prompting (CI has no standard input); uses sudo when not root.
set -euo pipefail

packages=(cmake g++ pkg-config qt6-base-dev qt6-tools-dev qt6-svg-dev libhidapi-dev
          libcjson-dev libudev-dev libgtest-dev libbenchmark-dev fonts-wqy-microhei "$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "error: not root and sudo is not available; install as root: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo -n)
fi
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
