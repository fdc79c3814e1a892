#!/usr/bin/env bash
# Throwaway ClickHouse (Debian's clickhouse-server 18.16) on 127.0.0.1 for
# the tests.  Usage: clickhouse.sh start|stop|status|link
# Env: CH_BASE (folder, wiped on start), CH_HTTP_PORT, CH_TCP_PORT, CH_DB,
# CH_USER, CH_PASS. start prints the source the tests read from
# YX_TEST_CLICKHOUSE_LINK; link prints it again while the server runs.
# 18.16 has no CREATE USER: the test user lives in users.xml, written here.
set -euo pipefail
BASE=${CH_BASE:-${TMPDIR:-/tmp}/yx-clickhouse}
HTTP_PORT=${CH_HTTP_PORT:-18123}
TCP_PORT=${CH_TCP_PORT:-19000}
DB=${CH_DB:-yx_test}; DBUSER=${CH_USER:-yx}; PASS=${CH_PASS:-yx_pass}
URL=http://127.0.0.1:$HTTP_PORT
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
link() { echo "clickhouse://$DBUSER:$PASS@127.0.0.1:$HTTP_PORT/$DB"; }
running() { [ -f "$BASE/pid" ] && [ "$(cat "/proc/$(cat "$BASE/pid")/comm" 2>/dev/null)" = clickhouse-serv ]; }
stop() {
  [ -f "$BASE/pid" ] || return 0
  local pid; pid=$(cat "$BASE/pid")
  # only a live process of ours (the pid not reused by something else)
  if running; then
    kill -TERM "$pid"
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  fi
  rm -f "$BASE/pid"
}
fail() { echo "clickhouse.sh: $1" >&2; cat "$BASE/log/error.log" "$BASE/log/stdout.log" >&2 2>/dev/null || true; exit 1; }
case "${1:-}" in
start)
  command -v clickhouse-server >/dev/null || { echo "clickhouse.sh: clickhouse-server not installed" >&2; exit 1; }
  stop
  port_busy "$HTTP_PORT" && { echo "clickhouse.sh: port $HTTP_PORT on 127.0.0.1 is already in use" >&2; exit 1; }
  port_busy "$TCP_PORT" && { echo "clickhouse.sh: port $TCP_PORT on 127.0.0.1 is already in use" >&2; exit 1; }
  rm -rf "$BASE"; mkdir -p "$BASE"/{data,tmp,user_files,format_schemas,log}
  cat >"$BASE/config.xml" <<XML
<?xml version="1.0"?>
<yandex>
  <logger><level>warning</level><log>$BASE/log/server.log</log><errorlog>$BASE/log/error.log</errorlog><size>100M</size><count>1</count></logger>
  <http_port>$HTTP_PORT</http_port>
  <tcp_port>$TCP_PORT</tcp_port>
  <listen_host>127.0.0.1</listen_host>
  <path>$BASE/data/</path>
  <tmp_path>$BASE/tmp/</tmp_path>
  <user_files_path>$BASE/user_files/</user_files_path>
  <format_schema_path>$BASE/format_schemas/</format_schema_path>
  <users_config>$BASE/users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <timezone>UTC</timezone>
  <mark_cache_size>268435456</mark_cache_size>
  <uncompressed_cache_size>268435456</uncompressed_cache_size>
  <max_concurrent_queries>100</max_concurrent_queries>
</yandex>
XML
  cat >"$BASE/users.xml" <<XML
<?xml version="1.0"?>
<yandex>
  <profiles><default><max_memory_usage>2000000000</max_memory_usage></default></profiles>
  <users>
    <default><password></password><networks><ip>127.0.0.1</ip><ip>::1</ip></networks><profile>default</profile><quota>default</quota></default>
    <$DBUSER><password>$PASS</password><networks><ip>127.0.0.1</ip><ip>::1</ip></networks><profile>default</profile><quota>default</quota></$DBUSER>
  </users>
  <quotas><default><interval><duration>3600</duration><queries>0</queries><errors>0</errors><result_rows>0</result_rows><read_rows>0</read_rows><execution_time>0</execution_time></interval></default></quotas>
</yandex>
XML
  # as root, drop to the package's clickhouse user; setpriv execs, so $! is the server's own pid
  if [ "$(id -u)" = 0 ]; then chown -R clickhouse: "$BASE"; RUN=(setpriv --reuid=clickhouse --regid=clickhouse --init-groups); else RUN=(); fi
  ( cd "$BASE" && exec setsid "${RUN[@]}" clickhouse-server --config-file="$BASE/config.xml" \
        </dev/null >>"$BASE/log/stdout.log" 2>&1 ) &
  echo $! >"$BASE/pid"
  for i in $(seq 1 600); do
    [ "$(curl -s --max-time 1 "$URL/ping" 2>/dev/null)" = "Ok." ] && break
    kill -0 "$(cat "$BASE/pid")" 2>/dev/null || fail "clickhouse-server died"
    [ "$i" = 600 ] && fail "clickhouse-server not ready in 60 s"
    sleep 0.1
  done
  curl -sSf "$URL/" --data-binary "CREATE DATABASE IF NOT EXISTS $DB" >/dev/null
  # /ping does not authenticate: a real login proves the user works.
  [ "$(curl -sS "$URL/?database=$DB" -u "$DBUSER:$PASS" --data-binary 'SELECT 1')" = 1 ] || fail "login as $DBUSER failed"
  echo "clickhouse ready: pid $(cat "$BASE/pid") $(link) tcp $TCP_PORT" >&2
  link
  ;;
stop) stop ;;
status) if running; then echo running; else echo stopped; exit 1; fi ;;
link) running || { echo "clickhouse.sh: not running" >&2; exit 1; }; link ;;
*) echo "usage: $0 start|stop|status|link" >&2; exit 2 ;;
esac
