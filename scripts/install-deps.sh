#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need, only those that are
# missing, so that one run is enough on a machine that has none of them (a minimal Debian included).
# Runs without prompting (CI has no standard input); uses sudo when not root.
# Extra package names given as arguments are installed too (the fuzz script asks for clang this way).
#
# Installs use --no-install-recommends, so every package the build reaches is named here even when
# another one only recommends it: `apt-cache depends PKG` tells a hard dependency from a recommendation.
set -euo pipefail

# Why each is here: cmake only recommends make and a C compiler (the project enables C and C++);
# Widgets and Test come with qt6-base-dev, and UiTools (qt6-tools-dev) needs OpenGLWidgets, whose
# CMake package file is in libqt6opengl6-dev, which qt6-base-dev only recommends; qt6-svg-dev for the
# images; hidapi, cJSON and libudev for the device, the files and plug events; CLI11 for the
# command-line client's options; GoogleTest and Google Benchmark for tests and benchmarks;
# NLopt's C++ header (and through it the library, found by pkg-config as nlopt) for the bounded
# refinement of the equaliser fit; desktop-file-utils and appstream for the checks of the desktop entry and the metainfo; the font for
# the Chinese and Russian texts; locales for the decimal-comma locale of the number-format tests;
# Qt's HTTP server and WebSockets (qt6-httpserver-dev does not pull qt6-websockets-dev, which its
# WebSocket support needs) for the phone page's server, and libqrencode for the QR code of its
# address in the preferences.
packages=(cmake make gcc g++ pkg-config qt6-base-dev libqt6opengl6-dev qt6-tools-dev qt6-svg-dev libhidapi-dev libcjson-dev libudev-dev libcli11-dev libgtest-dev libbenchmark-dev libnlopt-cxx-dev desktop-file-utils appstream fonts-wqy-microhei locales qt6-httpserver-dev qt6-websockets-dev libqrencode-dev "$@")

installed() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]]
}

# The number-format tests need a locale that writes a decimal comma; generated once, where allowed
# (they are skipped with a message otherwise).
comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  command -v localedef >/dev/null || return 0
  "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || echo "note: could not generate de_DE.UTF-8" >&2
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
as_root=()
[[ $(id -u) -ne 0 ]] && command -v sudo >/dev/null && as_root=(sudo -n)
if [[ ${#missing[@]} -eq 0 ]]; then
  comma_locale
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -ne 0 && ${#as_root[@]} -eq 0 ]]; then
  echo "error: not root and sudo is not available; install as root: ${missing[*]}" >&2
  exit 1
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
comma_locale
