#!/usr/bin/env bash
# Builds what the demonstration program needs (the program and the table it opens; the tests,
# benchmarks and fuzzers are left to run-tests.sh) and starts it; with "contacts" as the first
# argument, the contacts example instead. When the build is current it starts at once. Installs
# missing Debian packages when run as root.
#
# --server (first) runs the demonstration program on a PostgreSQL server instead: a private one
# is started (scripts/lib/pgserver.sh), People is loaded into it through the dataset layer from
# the program's data (its identity sequence then moved past the loaded Ids), and the alias
# "VynExample" names it for that run; the server is stopped when the program ends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$VYN_ROOT"

server=""
if [ "${1:-}" = --server ]; then
  server=1
  shift
fi

target=RichEdit
program=build/demo/RichEdit
what="the demonstration program and its table"
if [ "${1:-}" = contacts ]; then
  target=Contacts
  program=build/examples/contacts/Contacts
  what="the contacts example and its table"
  shift
fi

vyn_ensure_packages "${VYN_PACKAGES[@]}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: the demonstration program needs a desktop session (DISPLAY or WAYLAND_DISPLAY)." >&2
  echo "To try it without one: QT_QPA_PLATFORM=offscreen scripts/run-demo.sh (it then shows nothing)," >&2
  echo "or run it under Xvfb: xvfb-run scripts/run-demo.sh" >&2
  exit 1
fi

if [ ! -f build/build.ninja ]; then
  echo "Building $what in build/ (a couple of minutes the first time; later starts are immediate)..."
  vyn_build "$target"
else
  # Brings it up to date; says nothing when there is nothing to do.
  vyn_build "$target" |
    { grep --line-buffered -v -e '^ninja: no work to do' -e 'Re-checking globbed' || true; }
fi
if [ -n "$server" ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/lib/pgserver.sh"
  vyn_ensure_packages "${VYN_TEST_PACKAGES[@]}"
  trap vyn_pg_stop EXIT
  vyn_pg_start
  vyn_build make_people_db >/dev/null
  VYN_EXAMPLE_SERVER="$VYN_PG_SOCKET" QT_QPA_PLATFORM=offscreen build/demo/make_people_db \
    demo/data/people.txt demo/data/rich "$VYN_PG_SOCKET"
  VYN_EXAMPLE_SERVER="$VYN_PG_SOCKET" "$program" "$@"
  exit
fi
exec "$program" "$@"
