# A private PostgreSQL server for the tests and the demonstration program: a fresh cluster in a
# temporary folder, made and run by an unprivileged user, listening only on a Unix socket in that
# folder (no TCP port). Sourced, not run.
#
#   vyn_pg_start [folder]  starts it (in a new temporary folder, or in the folder given, made
#                          afresh) and exports VYN_PG_SOCKET (the socket's folder; user "vyn",
#                          database "postgres"); prints why and fails when it cannot
#   vyn_pg_attach folder   uses the server already running in that folder (exports
#                          VYN_PG_SOCKET); fails when none runs there
#   vyn_pg_stop            stops it and removes the folder; safe to call twice
#
# For tests that take a server away and bring it back (a server of their own: the others'
# connections would go with it). They need only VYN_PG_SOCKET, so a test's own shell can run
# them:
#   vyn_pg_crash   stops it at once, as a crash does (pg_ctl -m immediate)
#   vyn_pg_restart starts it again with the options it had
#   vyn_pg_remove  stops it and removes its folder

VYN_PG_DIR=""
VYN_PG_BIN=""
VYN_PG_AS=()

vyn_pg_find() {
  VYN_PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$VYN_PG_BIN" ] || [ ! -x "$VYN_PG_BIN/initdb" ]; then
    echo "PostgreSQL is not installed (Debian package postgresql): no server for the tests" >&2
    return 1
  fi
  VYN_PG_AS=()
  # The server refuses to run as root.
  if [ "$(id -u)" -eq 0 ]; then
    VYN_PG_AS=(runuser -u nobody --)
  fi
}

vyn_pg_attach() {
  vyn_pg_find || return 1
  [ -f "$1/data/postmaster.pid" ] || return 1
  (cd "$1" && "${VYN_PG_AS[@]}" "$VYN_PG_BIN/pg_ctl" -D "$1/data" status >/dev/null 2>&1) ||
    return 1
  VYN_PG_DIR=$1
  export VYN_PG_SOCKET="$VYN_PG_DIR"
}

vyn_pg_start() {
  vyn_pg_find || return 1
  if [ -n "${1:-}" ]; then
    rm -rf "$1"
    mkdir -p "$1"
    VYN_PG_DIR=$1
  else
    VYN_PG_DIR=$(mktemp -d /tmp/vyn-pg.XXXXXX)
  fi
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$VYN_PG_DIR"
  fi
  chmod 700 "$VYN_PG_DIR"
  if ! (cd "$VYN_PG_DIR" && "${VYN_PG_AS[@]}" "$VYN_PG_BIN/initdb" -D "$VYN_PG_DIR/data" \
          -U vyn --auth=trust -E UTF8 --locale=C >"$VYN_PG_DIR/initdb.log" 2>&1); then
    echo "Cannot make a PostgreSQL cluster:" >&2
    cat "$VYN_PG_DIR/initdb.log" >&2
    vyn_pg_stop
    return 1
  fi
  # Everyone is trusted on the socket but the role that proves that passwords are checked.
  printf 'local all vyn_pw scram-sha-256\nlocal all all trust\n' >"$VYN_PG_DIR/pg_hba.conf"
  chmod 644 "$VYN_PG_DIR/pg_hba.conf"
  # Only the socket in the folder; durability is not wanted for test data.
  if ! (cd "$VYN_PG_DIR" && "${VYN_PG_AS[@]}" "$VYN_PG_BIN/pg_ctl" -D "$VYN_PG_DIR/data" -w \
          -l "$VYN_PG_DIR/server.log" \
          -o "-c listen_addresses='' -c unix_socket_directories='$VYN_PG_DIR' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c hba_file='$VYN_PG_DIR/pg_hba.conf'" \
          start >/dev/null); then
    echo "Cannot start the PostgreSQL server:" >&2
    cat "$VYN_PG_DIR/server.log" >&2
    vyn_pg_stop
    return 1
  fi
  # The socket folder must be reachable by the test processes, which may run as another user.
  chmod 755 "$VYN_PG_DIR"
  export VYN_PG_SOCKET="$VYN_PG_DIR"
  echo "PostgreSQL $("$VYN_PG_BIN/postgres" --version | awk '{print $3}') listening in $VYN_PG_DIR"
}

vyn_pg_stop() {
  [ -n "$VYN_PG_DIR" ] || return 0
  if [ -f "$VYN_PG_DIR/data/postmaster.pid" ]; then
    (cd "$VYN_PG_DIR" && "${VYN_PG_AS[@]}" "$VYN_PG_BIN/pg_ctl" -D "$VYN_PG_DIR/data" \
       -m immediate stop >/dev/null 2>&1) || true
  fi
  rm -rf "$VYN_PG_DIR"
  VYN_PG_DIR=""
  unset VYN_PG_SOCKET
}

# pg_ctl on the server in the folder VYN_PG_SOCKET names, as the user it runs as.
vyn_pg_ctl() {
  local dir=${VYN_PG_SOCKET:?VYN_PG_SOCKET names no server} bin as=()
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ "$(id -u)" -eq 0 ] && as=(runuser -u nobody --)
  (cd "$dir" && "${as[@]}" "$bin/pg_ctl" -D "$dir/data" "$@")
}

vyn_pg_crash() {
  vyn_pg_ctl -m immediate stop >/dev/null
}

# After a stop, "restart" starts the server with the options of its last start.
vyn_pg_restart() {
  vyn_pg_ctl -w -l "$VYN_PG_SOCKET/server.log" restart >/dev/null 2>&1 ||
    { cat "$VYN_PG_SOCKET/server.log" >&2; return 1; }
}

vyn_pg_remove() {
  local dir=${VYN_PG_SOCKET:?VYN_PG_SOCKET names no server}
  [ -f "$dir/data/postmaster.pid" ] && vyn_pg_ctl -m immediate stop >/dev/null 2>&1
  case "$dir" in /tmp/vyn-pg.*) rm -rf "$dir" ;; esac
}
