#!/usr/bin/env bash
# Checks the Debian package on a clean machine: makes a fresh minimal Debian 12 with
# debootstrap, installs build/packages/libvyn-dev_*.deb there with dpkg -i and
# apt-get -f install, builds examples/minimal against it and runs its self-test offscreen.
# Needs root and the network; not part of scripts/run-tests.sh.
#
#   scripts/check-deb-chroot.sh [folder]    the chroot, made afresh (default /tmp/vyn-bookworm)
#
# VYN_CHROOT_KEEP=1 leaves the chroot in place afterwards.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$VYN_ROOT"

root=${1:-/tmp/vyn-bookworm}
[ "$(id -u)" -eq 0 ] || { echo "check-deb-chroot.sh needs root (debootstrap, chroot)" >&2; exit 1; }
vyn_ensure_packages debootstrap

if ! ls build/packages/libvyn-dev_*.deb >/dev/null 2>&1; then
  vyn_build
  (cd build && cpack -G DEB)
fi
deb=$(ls -t build/packages/libvyn-dev_*.deb | head -n 1)

# Made afresh only where this script made it before, so no other folder is ever removed.
if [ -e "$root" ]; then
  [ -f "$root/.vyn-check-chroot" ] || { echo "$root exists and is not a chroot of this script" >&2; exit 1; }
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
fi
vyn_step "debootstrap bookworm" \
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
touch "$root/.vyn-check-chroot"

mount -t proc proc "$root/proc"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  [ -n "${VYN_CHROOT_KEEP:-}" ] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT

mkdir -p "$root/tmp/vyn"
cp "$deb" "$root/tmp/vyn/"
cp -r examples/minimal "$root/tmp/vyn/minimal"
cp /etc/resolv.conf "$root/etc/resolv.conf"

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c '
  cd /tmp/vyn
  apt-get update -q
  # dpkg stops on the missing dependencies; apt-get -f install brings them in.
  dpkg -i libvyn-dev_*.deb || true
  apt-get -f install -y -q
  # The tools are only recommended by the package; -f install does not bring those.
  apt-get install -y -q --no-install-recommends cmake ninja-build g++
  dpkg -s libvyn-dev | grep -E "^(Status|Version):"
  cmake -S minimal -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build
  QT_QPA_PLATFORM=offscreen build/Minimal --selftest
'
echo "The package installs, and the minimal example builds and passes its self-test, on a fresh Debian 12."
