#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL server for the test run (fsync off), on 127.0.0.1.
#   scripts/pg-test-server.sh start DIR PORT [ROLE]   -> prints the KAVRO_TEST_DB URL
#     ROLE: a role name that the server lets in over 127.0.0.1 without checking its password (trust),
#     for the tests of what must not take such a login as proof
#   scripts/pg-test-server.sh stop DIR
set -euo pipefail
cmd=$1 dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
as_pg() { if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$*"; else sh -c "$*"; fi; }

case "$cmd" in
start)
  port=$3
  rm -rf "$dir"; mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
  pw=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  printf '%s\n' "$pw" > "$dir.pw"; chmod 600 "$dir.pw"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir.pw"
  as_pg "'$bin/initdb' -D '$dir/data' -U kavro --pwfile='$dir.pw' -A scram-sha-256 -E UTF8 --locale=C.UTF-8 >'$dir/initdb.log' 2>&1"
  if [ -n "${4:-}" ]; then
    [[ "$4" =~ ^[a-z_][a-z0-9_]*$ ]] || { echo "invalid role name: $4" >&2; exit 1; }
    as_pg "sed -i '1i host all $4 127.0.0.1/32 trust' '$dir/data/pg_hba.conf'"
  fi
  as_pg "'$bin/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -o \"-p $port -k '$dir' -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200\" start >/dev/null"
  as_pg "PGPASSWORD='$pw' '$bin/psql' -h 127.0.0.1 -p $port -U kavro -d postgres -qc 'CREATE DATABASE kavro_test' >/dev/null"
  echo "postgresql://kavro:$pw@127.0.0.1:$port/kavro_test"
  ;;
stop)
  as_pg "'$bin/pg_ctl' -D '$dir/data' -m fast stop >/dev/null" || true
  rm -rf "$dir" "$dir.pw"
  ;;
esac
