#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the virtual amplifier.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
exe=build/src/app/rm2260-control
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  shot="$PWD/rm2260-control.png"
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): writing a screenshot to $shot instead of opening the window."
  QT_QPA_PLATFORM=offscreen exec "$exe" --virtual-amp --screenshot "$shot" "$@"
fi
exec "$exe" --virtual-amp "$@"
