#!/usr/bin/env bash
# Throwaway MariaDB on 127.0.0.1 for the tests.  Usage: mariadb.sh start|stop|status|link
# Env: MY_BASE (folder, wiped on start), MY_PORT, MY_DB, MY_USER, MY_PASS.
# start prints the link the tests read from YX_TEST_MYSQL_LINK; link prints
# it again while the server runs.
set -euo pipefail
BASE=${MY_BASE:-${TMPDIR:-/tmp}/yx-mariadb}
PORT=${MY_PORT:-13306}
DB=${MY_DB:-yx_test}; DBUSER=${MY_USER:-yx}; PASS=${MY_PASS:-yx_pass}
SOCK=$BASE/mysqld.sock
RUNUSER=mysql; [ "$(id -u)" = 0 ] || RUNUSER=$(id -un)
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
link() { echo "$DBUSER:$PASS@tcp(127.0.0.1:$PORT)/$DB"; }
stop() {
  [ -f "$BASE/pid" ] || return 0
  local pid; pid=$(cat "$BASE/pid")
  # only a live process of ours (the pid not reused by something else)
  if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = mariadbd ]; then
    kill -TERM "$pid"                     # clean shutdown
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  fi
  rm -f "$BASE/pid"
}
running() { [ -f "$BASE/pid" ] && [ "$(cat "/proc/$(cat "$BASE/pid")/comm" 2>/dev/null)" = mariadbd ]; }
case "${1:-}" in
start)
  command -v mariadbd >/dev/null || { echo "mariadb.sh: mariadb-server not installed" >&2; exit 1; }
  stop
  port_busy "$PORT" && { echo "mariadb.sh: port $PORT on 127.0.0.1 is already in use" >&2; exit 1; }
  rm -rf "$BASE"; mkdir -p "$BASE"
  if [ "$(id -u)" = 0 ]; then chown mysql: "$BASE"; fi
  # --no-defaults keeps /etc/mysql out; root@localhost authenticates by unix_socket (OS user root)
  mariadb-install-db --no-defaults --user="$RUNUSER" --datadir="$BASE/data" \
        --auth-root-authentication-method=socket --skip-test-db >"$BASE/install.log" 2>&1 \
        || { cat "$BASE/install.log" >&2; exit 1; }
  setsid mariadbd --no-defaults --user="$RUNUSER" --datadir="$BASE/data" --socket="$SOCK" \
        --port="$PORT" --bind-address=127.0.0.1 --pid-file="$BASE/mariadbd.pid" \
        --log-error="$BASE/error.log" --skip-name-resolve --innodb-buffer-pool-size=128M \
        --innodb-flush-log-at-trx-commit=0 --character-set-server=utf8mb4 --max-connections=500 \
        </dev/null >>"$BASE/error.log" 2>&1 &
  echo $! >"$BASE/pid"
  for i in $(seq 1 600); do
    mariadb-admin --no-defaults --socket="$SOCK" -uroot ping >/dev/null 2>&1 && break
    kill -0 "$(cat "$BASE/pid")" 2>/dev/null || { echo "mariadb.sh: mariadbd died" >&2; cat "$BASE/error.log" >&2; exit 1; }
    [ "$i" = 600 ] && { echo "mariadb.sh: mariadbd not ready in 60 s" >&2; cat "$BASE/error.log" >&2; exit 1; }
    sleep 0.1
  done
  # The user may create the databases the tests make for themselves.
  mariadb --no-defaults --socket="$SOCK" -uroot -e "
    CREATE DATABASE \`$DB\` CHARACTER SET utf8mb4;
    CREATE USER '$DBUSER'@'127.0.0.1' IDENTIFIED BY '$PASS';
    CREATE USER '$DBUSER'@'localhost' IDENTIFIED BY '$PASS';
    GRANT ALL ON *.* TO '$DBUSER'@'127.0.0.1';
    GRANT ALL ON *.* TO '$DBUSER'@'localhost';"
  mariadb --no-defaults -h127.0.0.1 -P"$PORT" -u"$DBUSER" -p"$PASS" "$DB" -e 'SELECT 1' >/dev/null
  echo "mariadb ready: pid $(cat "$BASE/pid") $(link) (socket $SOCK)" >&2
  link
  ;;
stop) stop ;;
status) if running; then echo running; else echo stopped; exit 1; fi ;;
link) running || { echo "mariadb.sh: not running" >&2; exit 1; }; link ;;
*) echo "usage: $0 start|stop|status|link" >&2; exit 2 ;;
esac
