#!/usr/bin/env bash
# Builds what the demonstration program needs (the program and the table it opens; the tests,
# benchmarks and fuzzers are left to run-tests.sh) and starts it; with "contacts" as the first
# argument, the contacts example instead. When the build is current it starts at once. Installs
# missing Debian packages when run as root.
#
# --server (first) runs the demonstration program on a PostgreSQL server instead: a private one
# is started (scripts/lib/pgserver.sh), People is loaded into it through the dataset layer from
# the program's data (its identity sequence then moved past the loaded Ids), and the alias
# "VynExample" names it for that run. A second "--server" started while the first runs uses the
# same server and table, so two copies of the program show each other's changes; the server
# is stopped when the last of them ends.
#
# Two copies on the table file work the same way: start scripts/run-demo.sh (or
# scripts/run-demo.sh contacts) twice.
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
  # One server for every copy of the program this user runs: each copy holds the lock shared
  # while it runs; the one that ends last (and so gets it alone) stops the server.
  shared="${TMPDIR:-/tmp}/vyn-demo-pg-$(id -u)"
  exec {running}>"$shared.lock"
  flock -s "$running"
  stop_if_last() {
    flock -u "$running"
    if flock -n -x "$running"; then
      vyn_pg_attach "$shared" && vyn_pg_stop
    fi
  }
  trap stop_if_last EXIT
  {
    # One copy at a time looks for the server, or starts it and loads People. The locks stay
    # with this script: the server and the programs do not inherit them.
    flock -x 9
    if vyn_pg_attach "$shared"; then
      echo "Using the demonstration's server in $shared"
    else
      vyn_pg_start "$shared" 9>&- {running}>&-
      vyn_build make_people_db >/dev/null
      VYN_EXAMPLE_SERVER="$VYN_PG_SOCKET" QT_QPA_PLATFORM=offscreen build/demo/make_people_db \
        demo/data/people.txt demo/data/rich "$VYN_PG_SOCKET" 9>&- {running}>&-
    fi
  } 9>"$shared.setup"
  VYN_EXAMPLE_SERVER="$VYN_PG_SOCKET" "$program" "$@" {running}>&-
  exit
fi
exec "$program" "$@"
