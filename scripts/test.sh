#!/usr/bin/env bash
# Runs every test: builds if needed, then the suite; database tests run on SQLite and, on a
# PostgreSQL server this script starts and stops itself, on PostgreSQL too.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

pgdir=$(mktemp -d /tmp/kavro-pg.XXXXXX)
port=$(( 55000 + RANDOM % 5000 ))
cleanup() { "$ROOT/scripts/pg-test-server.sh" stop "$pgdir" || true; }
trap cleanup EXIT
if [ -z "${KAVRO_NO_POSTGRES:-}" ]; then
  KAVRO_TEST_DB=$(scripts/pg-test-server.sh start "$pgdir" "$port")
  export KAVRO_TEST_DB
  echo "PostgreSQL test server on 127.0.0.1:$port"
fi

export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
