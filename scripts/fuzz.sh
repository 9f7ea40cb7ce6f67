#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, with clang's libFuzzer, in build-fuzz/) and runs each for a bounded
# time, seeded from the public sample documents beside the repository and from fuzz/seeds. Fails on a
# crash, a leak, an uncaught exception or a timeout of one input; skips when clang is absent.
#   scripts/fuzz.sh [SECONDS]        (default 20 a target; KAVRO_FUZZ_SECONDS too)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
seconds=${1:-${KAVRO_FUZZ_SECONDS:-20}}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CCACHE_ARG=()
  command -v ccache >/dev/null 2>&1 && CCACHE_ARG=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKAVRO_MAIN_BUILD_DIR="$ROOT/${MAIN_BUILD_DIR:-build}" "${CCACHE_ARG[@]}" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "${KAVRO_JOBS:-$(nproc)}"

fixtures=${KAVRO_FIXTURES_DIR:-$ROOT/../shared/fixtures}
work=$(mktemp -d /tmp/kavro-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT

# seeds <target> <find expression...>: the target's seed folder from the fixtures that match
seeds() {
  local dir="$work/seeds-$1"; shift
  mkdir -p "$dir"
  if [ -d "$fixtures" ]; then
    find "$fixtures" -type f -size -512k "$@" -print0 | while IFS= read -r -d '' f; do
      cp "$f" "$dir/$(printf '%s' "$f" | md5sum | cut -c1-16)"
    done
  fi
  echo "$dir"
}

declare -A seed_dirs
seed_dirs[fuzz_xml]=$(seeds fuzz_xml -iname '*.xml')
seed_dirs[fuzz_documentos_fiscais]=$(seeds fuzz_documentos_fiscais -iname '*.xml')
seed_dirs[fuzz_retorno_banco]=$(seeds fuzz_retorno_banco \( -iname '*.ret' -o -iname '*.rem' \))
seed_dirs[fuzz_criterio]="$ROOT/fuzz/seeds/criterio"
seed_dirs[fuzz_sql]="$ROOT/fuzz/seeds/sql"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
failed=0 passed=0
for target in fuzz_xml fuzz_documentos_fiscais fuzz_retorno_banco fuzz_criterio fuzz_sql; do
  if [ ! -x "$BUILD_DIR/$target" ]; then
    failed=$((failed + 1))
    echo "fuzz: $target FAILED: not built"
    continue
  fi
  corpus="$work/corpus-$target"
  mkdir -p "$corpus" "$work/artifacts-$target"
  log="$work/$target.log"
  set +e
  # a fixed seed (KAVRO_FUZZ_SEED to change it), so a run on the same tree tries the same inputs
  "$BUILD_DIR/$target" -seed="${KAVRO_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts-$target/" "$corpus" "${seed_dirs[$target]}" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo "?")
  files=$(find "$corpus" -type f | wc -l)
  seedn=$(find "${seed_dirs[$target]}" -type f | wc -l)
  if [ $rc -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz: $target ok: $runs executions in ${seconds}s, $seedn seeds, $files new corpus entries"
  else
    failed=$((failed + 1))
    echo "fuzz: $target FAILED (exit $rc) after $runs executions"
    grep -E 'ERROR|SUMMARY|==[0-9]+==|#[0-9]+ +0x|terminate|uncaught|Test unit written' "$log" | head -60 || true
    for a in "$work/artifacts-$target"/*; do
      [ -f "$a" ] && { echo "fuzz: input $(basename "$a") (base64):"; head -c 4096 "$a" | base64 | head -40; }
    done
  fi
done
echo "fuzz: $passed targets clean, $failed failing"
[ $failed -eq 0 ]
