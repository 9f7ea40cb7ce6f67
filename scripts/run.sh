#!/usr/bin/env bash
# The main job: builds if needed and opens the inbound-invoice workspace in the stand-in host, on an
# embedded SQLite database with demo data (created on first use). Extra arguments go to kavro-host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/kavro-host "$@"
