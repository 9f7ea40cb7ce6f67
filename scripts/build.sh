#!/usr/bin/env bash
# Configures (once) and builds into build/: everything, or only the targets given
# (scripts/run.sh builds kavro-host, which brings the plug-in and the libraries it loads).
# Each target's sources are compiled in batches, the cheaper cold build; KAVRO_CMAKE_OPTIONS=
# "-DKAVRO_UNITY_BUILD=OFF" compiles file by file (see docs/architecture/tests-and-bench.md, "The cost of a build").
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KAVRO_CMAKE_OPTIONS:-}
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "${KAVRO_JOBS:-$(nproc)}" "${targets[@]}"
