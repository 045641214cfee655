#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those that are missing.
# Runs without prompting (CI has no standard input); uses sudo when not root.
set -euo pipefail

packages=(cmake g++ pkg-config qt6-base-dev qt6-tools-dev qt6-svg-dev libhidapi-dev
          libcjson-dev libudev-dev libgtest-dev libbenchmark-dev fonts-wqy-microhei locales "$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
as_root=()
[[ $(id -u) -ne 0 ]] && command -v sudo >/dev/null && as_root=(sudo -n)

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing missing packages: ${missing[*]}"
  if [[ $(id -u) -ne 0 && ${#as_root[@]} -eq 0 ]]; then
    echo "error: not root and sudo is not available; install as root: ${missing[*]}" >&2
    exit 1
  fi
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The number-format tests need a locale that writes a decimal comma; generated once, where allowed
# (they are skipped with a message otherwise).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && command -v localedef >/dev/null; then
  "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || echo "note: could not generate de_DE.UTF-8" >&2
fi
