#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need, only those that are
# missing, so that one run is enough on a machine that has none of them (a minimal Debian included).
# Runs without prompting (CI has no standard input); uses sudo when not root.
# Extra package names given as arguments are installed too (the fuzz script asks for clang this way).
#
# Installs use --no-install-recommends, so every package the build reaches is named here even when
# another one only recommends it: `apt-cache depends PKG` tells a hard dependency from a recommendation.
set -euo pipefail

packages=(
  # tool chain: cmake only recommends make and a C compiler, and the project enables C and C++
  cmake make gcc g++ pkg-config
  # Qt 6: Widgets and Test come with qt6-base-dev; UiTools (qt6-tools-dev) needs OpenGLWidgets, whose
  # CMake package file is in libqt6opengl6-dev, which qt6-base-dev only recommends
  qt6-base-dev libqt6opengl6-dev qt6-tools-dev qt6-svg-dev
  # device, file formats, hot-plug
  libhidapi-dev libcjson-dev libudev-dev
  # the command-line client's options
  libcli11-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev
  # the checks of the desktop entry and the AppStream metainfo
  desktop-file-utils appstream
  # the Chinese and Russian texts of the window and its screenshots
  fonts-wqy-microhei
  "$@"
)

installed() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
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

# A failed update still leaves the old package lists, so the install is tried either way; what
# counts in the end is whether every listed package is installed.
"${as_root[@]}" apt-get update || echo "warning: apt-get update failed; trying the install with the lists at hand" >&2
status=0
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${missing[@]}" || status=$?

still_missing=()
for p in "${missing[@]}"; do
  installed "$p" || still_missing+=("$p")
done
if [[ ${#still_missing[@]} -gt 0 ]]; then
  echo "error: these packages are still missing: ${still_missing[*]}" >&2
  exit 1
fi
if [[ $status -ne 0 ]]; then
  echo "warning: apt-get exited with $status, but every listed package is installed" >&2
fi
