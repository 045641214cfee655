#!/usr/bin/env bash
# Builds the Debian package rm2260-control_<version>_amd64.deb: a Release build in its own folder
# (build-package/, or $RM_PACKAGE_BUILD_DIR) with Debian's hardening flags, without tests and
# benchmarks, then CPack's DEB generator. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=${RM_PACKAGE_BUILD_DIR:-build-package}
jobs=$(nproc 2>/dev/null || echo 2)

# The compiler and linker flags Debian builds its own packages with (fortified functions, stack
# protector, read-only relocations, immediate binding), as lintian expects of a binary package.
# Debug information (-g) is left out: the package's binaries are stripped.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
debian_flags() { dpkg-buildflags --get "$1" | sed 's/\(^\| \)-g\( \|$\)/ /'; }
cxxflags="$(debian_flags CXXFLAGS) $(debian_flags CPPFLAGS)"
cflags="$(debian_flags CFLAGS) $(debian_flags CPPFLAGS)"
ldflags=$(debian_flags LDFLAGS)

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DRM_BUILD_TESTS=OFF -DRM_BUILD_BENCH=OFF \
  -DRM_DEB_DOCS=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_C_FLAGS="$cflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir" -j "$jobs"
rm -f "$dir"/rm2260-control_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/rm2260-control_*_amd64.deb)
echo "$PWD/$deb"
