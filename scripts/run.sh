#!/usr/bin/env bash
# The main job: builds if needed and opens the inbound-invoice workspace in the stand-in host, on an
# embedded SQLite database with demo data (created on first use). Extra arguments go to kavro-host.
# Only the host, the plug-in and the libraries they load are built, not the tests. The fiscal components
# are the host's choice: on its own demo database (no --db) the tax-authority simulator (no fiscal value)
# unless the installation's edoc/componentes_fiscais names others; on any database given with --db only
# what the installation names.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh kavro-host kavro_componentes_simulador
BUILD_DIR=${BUILD_DIR:-build}
exec "$BUILD_DIR/bin/kavro-host" "$@"
