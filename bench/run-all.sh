#!/usr/bin/env bash
# Runs every benchmark executable of a build folder one after the other, in one sitting, with the
# bounds measured beside them (the JavaScript packages of banking/peers.sh, the disk's sync), and
# keeps each executable's output, its JSON and the load average at its start and end.
#
#   bench/run-all.sh [BUILD_DIR] [OUT_DIR] [EXECUTABLE...]
#
# BUILD_DIR defaults to build, OUT_DIR to a new temporary folder. Given executables (file names, e.g.
# kavro_inbound_bench), only those run. KAVRO_TEST_DB, when set, adds the PostgreSQL runs; fixtures are
# read from KAVRO_FIXTURES_DIR as the tests read them. Three repetitions each, fewer for the long ones
# (KAVRO_BENCH_REPS overrides them all). KAVRO_BENCH_FILTER (a --benchmark_filter) runs some benchmarks
# of each; the bounds run after the whole sitting, the disk's also after the executables given when
# KAVRO_BENCH_BOUNDS is set. bench/summary.py OUT_DIR prints one line a benchmark.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$raiz/build}" && pwd)
out=${2:-$(mktemp -d)}
shift $(( $# >= 2 ? 2 : $# ))
mkdir -p "$out"

# Executables whose single run takes tens of seconds: fewer repetitions.
declare -A reps=(
  [kavro_cupons_bench]=1 [kavro_geracao_boletos_bench]=1 [kavro_envio_nfe_bench]=1
  [kavro_envio_nfe_servico_bench]=1 [kavro_envio_cte_bench]=2 [kavro_envio_cte_servico_bench]=2
  [kavro_slips_bench]=2 [kavro_ano_planta_bench]=1 [kavro_rotas_importacao_bench]=2
)

if [ $# -gt 0 ]; then
  exes=("$@")
else
  mapfile -t exes < <(find "$build/bench" -type f -name 'kavro_*_bench' -perm -u+x -printf '%f\n' | sort)
fi

carga() { cut -d' ' -f1-3 /proc/loadavg; }
{
  echo "commit $(git -C "$raiz" rev-parse --short=8 HEAD)"
  echo "build type $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
  echo "started $(date -u +%FT%TZ), $(nproc) processors, load $(carga)"
  echo "PostgreSQL: $([ -n "${KAVRO_TEST_DB:-}" ] && echo yes || echo no)"
  echo "filter: ${KAVRO_BENCH_FILTER:-none}, repetitions: ${KAVRO_BENCH_REPS:-default}"
} > "$out/sitting.txt"

for exe in "${exes[@]}"; do
  path=$(find "$build/bench" -type f -name "$exe" -perm -u+x | head -n 1)
  [ -n "$path" ] || { echo "$exe: not built" | tee -a "$out/sitting.txt"; continue; }
  n=${KAVRO_BENCH_REPS:-${reps[$exe]:-3}}
  inicio=$(carga)
  echo "$exe: start $(date -u +%T), load $inicio, $n repetitions" >&2
  rc=0
  filtro=()
  [ -n "${KAVRO_BENCH_FILTER:-}" ] && filtro=(--benchmark_filter="$KAVRO_BENCH_FILTER")
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%e s wall, %U s user, %S s system' -o "$out/$exe.time" \
    "$path" "${filtro[@]}" --benchmark_repetitions="$n" --benchmark_display_aggregates_only=true \
    --benchmark_out="$out/$exe.json" --benchmark_out_format=json > "$out/$exe.txt" 2>&1 || rc=$?
  echo "$exe: load $inicio -> $(carga), exit $rc, $(tail -n 1 "$out/$exe.time")" | tee -a "$out/sitting.txt" >&2
done

# The bounds beside the figures.
if [ $# -eq 0 ] || [ -n "${KAVRO_BENCH_BOUNDS:-}" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  {
    echo "load $(carga)"
    for mb in 38 46; do
      for r in $(seq 1 "${KAVRO_BENCH_REPS:-3}"); do
        echo "write and sync of $mb MB (bs=256k conv=fdatasync): $(dd if=/dev/zero of="$tmp/f" bs=256k count=$((mb * 4)) conv=fdatasync 2>&1 | tail -n 1)"
        rm -f "$tmp/f"
      done
    done
    for r in 1 2 3; do
      echo "500 synced writes of 4 KiB (bs=4k oflag=dsync): $(dd if=/dev/zero of="$tmp/f" bs=4k count=500 oflag=dsync 2>&1 | tail -n 1)"
      rm -f "$tmp/f"
    done
    echo "notifications' disk part (three runs):"
    python3 "$raiz/bench/integrations/notifications-disk.py" "$tmp"
    echo "load $(carga)"
  } > "$out/disk.txt" 2>&1
fi
if [ $# -eq 0 ]; then
  for r in 1 2 3; do
    echo "peers.sh run $r, load $(carga)"
    sh "$raiz/bench/banking/peers.sh" "$build" || echo "peers.sh failed: $?"
  done > "$out/peers.txt" 2>&1
fi
echo "ended $(date -u +%FT%TZ), load $(carga)" >> "$out/sitting.txt"
echo "$out"
