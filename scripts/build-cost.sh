#!/usr/bin/env bash
# Cost of a cold build: configures a fresh build folder, builds it without ccache and prints the CPU
# time (user + system) of the build, the lines of C++ it compiled and the CPU seconds per 1,000 lines.
#
#   scripts/build-cost.sh [-j N] [-d DIR] [-t TYPE] [-- cmake options...]
#
# -j N      parallel jobs (default: the number of cores)
# -d DIR    build folder (default: a temporary folder, removed at the end; an existing one is emptied)
# -t TYPE   CMAKE_BUILD_TYPE (default RelWithDebInfo)
# Cmake options after `--` configure the build, e.g. `-- -DKAVRO_LIGHT_DEBUG_INFO=ON` for line tables
# only as debug information (as CI builds), `-- -DKAVRO_UNITY_BUILD=OFF` for a build file by file.
# Lines are those of the .cpp and .h files under src/, tests/ and bench/ (what a full build compiles).
# CPU time is the better figure on a shared machine: the wall time also depends on the other load.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

jobs=$(nproc)
dir=""
type=RelWithDebInfo
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    -d) dir=$2; shift 2 ;;
    -t) type=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [-j N] [-d DIR] [-t TYPE] [-- cmake options...]" >&2; exit 1 ;;
  esac
done

keep=1
if [ -z "$dir" ]; then
  dir=$(mktemp -d /tmp/kavro-build-cost.XXXXXX)
  keep=0
fi
cleanup() { [ "$keep" -eq 1 ] || rm -rf "$dir"; }
trap cleanup EXIT
rm -rf "${dir:?}"/* "$dir"/.ninja* 2>/dev/null || true
mkdir -p "$dir"

export CCACHE_DISABLE=1
options=("$@")
cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
timing=$(mktemp)
log=$(mktemp)
if ! /usr/bin/time -f "%U %S %e" -o "$timing" cmake --build "$dir" -j "$jobs" >"$log" 2>&1; then
  grep -E "error|FAILED" "$log" | head -40 >&2
  echo "the build failed (whole log: $log)" >&2
  exit 1
fi
read -r user sys wall <"$timing"
rm -f "$timing" "$log"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

lines=$(find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 cat | wc -l)
units=$(grep -c "\"file\":" "$dir/compile_commands.json" || true)

awk -v u="$user" -v s="$sys" -v w="$wall" -v l="$lines" -v n="$units" -v j="$jobs" -v t="$type" \
    -v lb="$load_before" -v la="$load_after" -v c="$(nproc)" -v o="${options[*]}" 'BEGIN {
  cpu = u + s
  printf "build type:        %s, -j%d on %d cores (load %s before, %s after)\n", t, j, c, lb, la
  printf "options:           %s\n", (o == "" ? "(none)" : o)
  printf "wall time:         %.0f s\n", w
  printf "CPU time:          %.0f s (user %.0f s + system %.0f s)\n", cpu, u, s
  printf "compiled:          %d lines of C++ in src/, tests/ and bench/ (%d translation units)\n", l, n
  printf "CPU per 1,000 lines: %.1f s\n", cpu * 1000 / l
}'
