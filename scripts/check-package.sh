#!/usr/bin/env bash
# Checks Vyn as others get it: installs build/ into a fresh prefix, builds examples/minimal
# there as an application of its own (its CMakeLists.txt finds the installed package), runs
# its self-test offscreen, checks that a program linked with Vyn::db_sqlite only has that
# driver and one linked with Vyn::Vyn every driver built, and makes the Debian package with
# cpack. Then checks the build without libpq: configures the tree where pkg-config finds no
# libpq (so no PostgreSQL driver), builds the db layer and its tests only, and runs them. Fails
# on any error.
# Called by scripts/run-tests.sh after the tests, on a built build/. Works in
# build/package-check/, made afresh each run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

vyn_build=$VYN_ROOT/build
[ -f "$vyn_build/build.ninja" ] || { echo "Build build/ first (scripts/run-tests.sh does)" >&2; exit 1; }
work=$vyn_build/package-check
rm -rf "$work"
mkdir -p "$work"
cd "$work"
prefix=$work/prefix
# The application's folder: its CMakeLists.txt and main.cpp, nothing else of the tree.
cp -r "$VYN_ROOT/examples/minimal" minimal
# Repeated runs compile the application from ccache's cache.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

# The package is built without the test build's invariant checks: vyn_db is built again without
# them for the install and the Debian package, and with them once more on the way out.
if grep -q '^VYN_CHECK_INVARIANTS:BOOL=ON$' "$vyn_build/CMakeCache.txt"; then
  restore_checks() {
    cmake "$vyn_build" -DVYN_CHECK_INVARIANTS=ON >/dev/null &&
      cmake --build "$vyn_build" --target vyn_db >/dev/null
  }
  trap restore_checks EXIT
  cmake "$vyn_build" -DVYN_CHECK_INVARIANTS=OFF >/dev/null
  cmake --build "$vyn_build" --target vyn_db
fi

# guide-begin install
cmake --install "$vyn_build" --prefix "$prefix" --strip
# guide-end install
# The API reference goes with the package once it has been built (scripts/run-tests.sh does).
reference=
if [ -f "$vyn_build/docs/html/index.html" ]; then
  reference=$(find "$prefix/share/doc" -path '*/reference/index.html' -print -quit)
  [ -n "$reference" ] || { echo "The API reference is not installed" >&2; exit 1; }
  echo "API reference installed: ${reference#"$prefix"/}"
fi
# guide-begin build-app
cmake -S minimal -B minimal/build -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
cmake --build minimal/build
QT_QPA_PLATFORM=offscreen minimal/build/Minimal --selftest
# guide-end build-app

# The registry of a program holds exactly the drivers it links.
cp -r "$VYN_ROOT/tests/package" drivers
cmake -S drivers -B drivers/build -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build drivers/build
expect_all=PARADOX
if grep -q db_postgres drivers/build/Drivers.txt; then
  expect_all=$(printf 'PARADOX\nPOSTGRESQL')
fi
check_drivers() { # <program> <expected names, one a line>
  local got
  got=$(drivers/build/"$1")
  if [ "$got" != "$2" ]; then
    echo "$1 lists the drivers [$(echo $got)], expected [$(echo $2)]" >&2
    exit 1
  fi
  echo "$1: drivers $(echo $got)"
}
check_drivers drivers_sqlite PARADOX
check_drivers drivers_all "$expect_all"

# guide-begin deb
(cd "$vyn_build" && cpack -G DEB)
# guide-end deb
deb=$(ls -t "$vyn_build"/packages/libvyn-dev_*.deb | head -n 1)
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; installed $(du -sk "$prefix" | cut -f1) KiB"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
if [ -n "$reference" ] && ! dpkg-deb -c "$deb" | grep '/reference/index.html$' >/dev/null; then
  echo "The Debian package lacks the API reference" >&2
  exit 1
fi

# The build without libpq: pkg-config finds no libpq (its search path is an empty folder), so
# the PostgreSQL driver is left out; the db layer and its tests only, run without a server.
nolibpq=$work/without-libpq
mkdir -p "$work/no-pkgconfig"
PKG_CONFIG_LIBDIR=$work/no-pkgconfig PKG_CONFIG_PATH= \
  cmake -S "$VYN_ROOT" -B "$nolibpq" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVYN_BUILD_BENCH=OFF \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
grep -q '^VYN_WITH_POSTGRES:BOOL=OFF' "$nolibpq/CMakeCache.txt" ||
  { echo "Without libpq the PostgreSQL driver was still configured" >&2; exit 1; }
cmake --build "$nolibpq" --target vyn_db_tests
if grep -rqs 'libpq\|LIBPQ' "$nolibpq/VynConfig.cmake"; then
  echo "The package config of a build without libpq still looks for it" >&2
  exit 1
fi
if grep 'CPACK_DEBIAN_PACKAGE_DEPENDS' "$nolibpq/CPackConfig.cmake" | grep -q 'libpq\|pkgconf'; then
  echo "The Debian package of a build without libpq still depends on it" >&2
  exit 1
fi
(unset VYN_PG_SOCKET; QT_QPA_PLATFORM=offscreen "$nolibpq/tests/db/vyn_db_tests" --gtest_brief=1)
echo "Without libpq: the db layer and its tests build and pass"
