#!/usr/bin/env bash
# Throwaway PostgreSQL on 127.0.0.1 for tests.  Usage: pg.sh start|stop|status|link
# Env: PG_BASE (folder, wiped on start), PG_PORT, PG_DB, PG_USER, PG_PASS.
# start and link print the libpq source of the test database as the last
# line on standard output (what YX_TEST_PGSQL_LINK holds).
set -euo pipefail
PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
BASE=${PG_BASE:-${TMPDIR:-/tmp}/yx-pg}
PORT=${PG_PORT:-15432}
DB=${PG_DB:-yx_test}; DBUSER=${PG_USER:-yx}; PASS=${PG_PASS:-yx_pass}
[ -x "$PG_BIN/initdb" ] || { echo "pg.sh: PostgreSQL server not installed (apt-get install postgresql)" >&2; exit 1; }
# initdb and postgres refuse to run as root: run them as the package's postgres user.
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
link() { echo "user=$DBUSER password=$PASS host=127.0.0.1 port=$PORT dbname=$DB"; }
running() { [ -f "$BASE/pid" ] && kill -0 "$(cat "$BASE/pid")" 2>/dev/null; }
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
stop() {
  [ -f "$BASE/pid" ] || return 0
  local pid; pid=$(cat "$BASE/pid")
  # only a live process of ours (pid not reused by something else)
  if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = postgres ]; then
    kill -INT "$pid"                      # SIGINT = fast shutdown
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  fi
  rm -f "$BASE/pid"
}
case "${1:-}" in
start)
  stop
  port_busy "$PORT" && { echo "pg.sh: port $PORT on 127.0.0.1 is already in use" >&2; exit 1; }
  rm -rf "$BASE"; mkdir -p "$BASE"
  [ "$(id -u)" = 0 ] && chown postgres: "$BASE"
  # superuser over the folder's Unix socket without password; TCP needs a real password
  as_pg "$PG_BIN/initdb" -D "$BASE/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
        -E UTF8 --locale=C --no-sync >"$BASE/initdb.log" 2>&1 || { cat "$BASE/initdb.log" >&2; exit 1; }
  as_pg "$PG_BIN/pg_ctl" -D "$BASE/data" -l "$BASE/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $PORT -k $BASE -c fsync=off -c full_page_writes=off" start >/dev/null \
        || { cat "$BASE/server.log" >&2; exit 1; }
  head -n1 "$BASE/data/postmaster.pid" >"$BASE/pid"
  as_pg psql -X -q -h "$BASE" -p "$PORT" -U postgres -d postgres -v ON_ERROR_STOP=1 \
        -c "CREATE ROLE \"$DBUSER\" LOGIN PASSWORD '$PASS'" \
        -c "CREATE DATABASE \"$DB\" OWNER \"$DBUSER\""
  PGPASSWORD=$PASS psql -X -q -At -h 127.0.0.1 -p "$PORT" -U "$DBUSER" -d "$DB" -c 'SELECT 1' >/dev/null
  echo "postgresql ready: pid $(cat "$BASE/pid") $(link)" >&2
  link
  ;;
stop) stop ;;
status) if running; then echo running; else echo stopped; exit 1; fi ;;
link) running || { echo "pg.sh: not running" >&2; exit 1; }; link ;;
*) echo "usage: $0 start|stop|status|link" >&2; exit 2 ;;
esac
