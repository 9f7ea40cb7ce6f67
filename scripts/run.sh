#!/usr/bin/env bash
# The main job: builds if needed and opens the inbound-invoice workspace in the stand-in host, on an
# embedded SQLite database with demo data (created on first use). Extra arguments go to kavro-host.
# Only the host, the plug-in and the libraries they load are built, not the tests. The demo sends its
# fiscal documents to the tax-authority simulator (no fiscal value), chosen here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh kavro-host kavro_componentes_simulador
BUILD_DIR=${BUILD_DIR:-build}
exec "$BUILD_DIR/bin/kavro-host" --componentes-fiscais simulador "$@"
