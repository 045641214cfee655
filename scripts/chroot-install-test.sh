#!/usr/bin/env bash
# Proves that the package installs and runs on a clean Debian 12: a minimal chroot
# (debootstrap --variant=minbase bookworm) gets the package through apt, which must pull every
# dependency by itself (recommended packages left out), then the installed programs run headless
# on the virtual amplifier, and removing the package must succeed as well.
#
# usage: scripts/chroot-install-test.sh [--base DIR] [--apt-cache DIR] [--keep] [PACKAGE.deb]
#   PACKAGE.deb      default: the one scripts/package.sh built in build-package/
#   --base DIR       copy this pristine debootstrap tree instead of bootstrapping anew each run;
#                    it is created there first when missing (also $RM_CHROOT_BASE)
#   --apt-cache DIR  keep the downloaded packages in DIR between runs (also $RM_APT_CACHE); apt
#                    checks each against the archive's index, so the install is the same
#   --keep           leave the chroot in place for a look inside (its path is printed)
# Needs root, debootstrap and a Debian mirror ($RM_DEBIAN_MIRROR, default deb.debian.org).
# The main window's screenshot is copied out next to the package as chroot-screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."

base=${RM_CHROOT_BASE:-}
apt_cache=${RM_APT_CACHE:-}
keep=0
deb=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --base) base=${2:?--base needs a folder}; shift 2 ;;
    --apt-cache) apt_cache=${2:?--apt-cache needs a folder}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) deb=$1; shift ;;
  esac
done
deb=${deb:-$(ls build-package/rm2260-control_*_amd64.deb 2>/dev/null | tail -n 1 || true)}
if [[ -z "$deb" || ! -f "$deb" ]]; then
  echo "error: no package given and none in build-package/; run scripts/package.sh first" >&2
  exit 1
fi
deb=$(realpath "$deb")
if [[ $(id -u) -ne 0 ]]; then
  echo "error: needs root (debootstrap, chroot and mounts)" >&2
  exit 1
fi
mirror=${RM_DEBIAN_MIRROR:-http://deb.debian.org/debian}

bootstrap() {
  echo "== debootstrap --variant=minbase bookworm $1"
  debootstrap --variant=minbase bookworm "$1" "$mirror" >/dev/null
}

root=$(mktemp -d /var/tmp/rm2260-chroot.XXXXXX)
# The root of a system is world-readable; apt's unprivileged downloader needs to enter it.
chmod 755 "$root"
# Unmounts before anything is deleted: removing the tree while /dev is bound into it would delete
# the host's device nodes.
cleanup() {
  local still_mounted=0
  for m in "$root/var/cache/apt/archives" "$root/dev" "$root/proc"; do
    if mountpoint -q "$m"; then umount "$m" || umount -l "$m" || still_mounted=1; fi
  done
  if [[ $keep -eq 1 ]]; then
    echo "chroot kept at $root"
  elif [[ $still_mounted -eq 0 ]]; then
    rm -rf --one-file-system "$root"
  else
    echo "warning: $root still has mounts; not removed" >&2
  fi
}
trap cleanup EXIT

if [[ -n "$base" ]]; then
  [[ -d "$base" ]] || bootstrap "$base"
  echo "== copying the pristine tree $base"
  cp -a "$base/." "$root/"
else
  bootstrap "$root"
fi

mount --bind /proc "$root/proc"
mount --bind /dev "$root/dev"
if [[ -n "$apt_cache" ]]; then
  mkdir -p "$apt_cache/partial"
  mount --bind "$apt_cache" "$root/var/cache/apt/archives"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A Debian 12 system as installed: the release with its updates and security fixes.
cat > "$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")

in_chroot() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== apt install ./$(basename "$deb")"
in_chroot apt-get update -q >/dev/null
log=$root/tmp/apt-install.log
if ! in_chroot sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt install -y -q --no-install-recommends ./$(basename "$deb")" \
     >"$log" 2>&1; then
  cat "$log" >&2
  echo "error: apt could not install the package" >&2
  exit 1
fi
echo "$(grep -c '^Setting up' "$log") packages set up"
in_chroot dpkg-query -W -f='${Status}\n' rm2260-control | grep -qx 'install ok installed'

echo "== installed files"
for f in /usr/bin/rm2260-control /usr/lib/udev/rules.d/70-rm2260qpro.rules \
         /usr/share/applications/io.github.rm2260.control.desktop \
         /usr/share/metainfo/io.github.rm2260.control.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/rm2260-control.svg \
         /usr/share/icons/hicolor/48x48/apps/rm2260-control.png \
         /usr/share/man/man1/rm2260-control.1.gz; do
  [[ -e "$root$f" ]] || { echo "error: $f is missing" >&2; exit 1; }
done
echo "all in place"

echo "== rm2260-control --version"
in_chroot rm2260-control --version

echo "== rm2260-control --virtual-amp --screenshot /tmp/shot.png (offscreen)"
in_chroot mkdir -p /tmp/home
in_chroot sh -c 'cd /tmp/home && HOME=/tmp/home QT_QPA_PLATFORM=offscreen rm2260-control --virtual-amp --screenshot /tmp/shot.png'
# A PNG starts with these eight bytes.
if [[ "$(head -c 8 "$root/tmp/shot.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]]; then
  echo "error: /tmp/shot.png is not a PNG" >&2
  exit 1
fi
cp "$root/tmp/shot.png" "$(dirname "$deb")/chroot-screenshot.png"
echo "screenshot: $(dirname "$deb")/chroot-screenshot.png"

if [[ -x "$root/usr/bin/rm2260-cli" ]]; then
  echo "== rm2260-cli --virtual-amp info"
  in_chroot sh -c 'cd /tmp/home && HOME=/tmp/home rm2260-cli --virtual-amp info'
fi

# Purging runs the removal script for both removal and purge.
echo "== apt purge rm2260-control"
log=$root/tmp/apt-purge.log
if ! in_chroot sh -c 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -q rm2260-control' >"$log" 2>&1; then
  cat "$log" >&2
  echo "error: apt could not remove the package" >&2
  exit 1
fi
if [[ -e "$root/usr/lib/udev/rules.d/70-rm2260qpro.rules" || -e "$root/usr/bin/rm2260-control" ]]; then
  echo "error: files left after removal" >&2
  exit 1
fi
echo "chroot install test passed"
