#!/usr/bin/env bash
# Runs Dataset/KeyedSelect10k/SQLite of two builds alternately and prints, for each run, the load and
# the ratio of the dataset's CPU time to the C API's in the same run (the benchmark's counters), then
# the median and range of each build's ratios.
#
#   bench/dataset/keyed-ratio.sh BEFORE AFTER [ROUNDS]
#
# BEFORE and AFTER are build folders (or copies of one: kavro_dataset_bench anywhere under it, its
# shared libraries in its bin/), as for bench/side-by-side.sh.
set -euo pipefail
before=$1 after=$2 rounds=${3:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
find_exe() { find "$1" -type f -name kavro_dataset_bench -perm -u+x | head -n 1; }
for side in before after; do
  dir=${!side}
  [ -n "$(find_exe "$dir")" ] || { echo "no kavro_dataset_bench under $dir" >&2; exit 1; }
done
for r in $(seq 1 "$rounds"); do
  for side in before after; do
    dir=${!side}
    load=$(cut -d' ' -f1 /proc/loadavg)
    LD_LIBRARY_PATH="$dir/bin" QT_QPA_PLATFORM=offscreen "$(find_exe "$dir")" --benchmark_filter='KeyedSelect10k/SQLite' \
      --benchmark_format=json >"$out/$side-$r.json" 2>/dev/null
    echo "$load" >"$out/$side-$r.load"
  done
done
python3 - "$out" "$rounds" <<'EOF'
import json, os, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
ratios = {'before': [], 'after': []}
for r in range(1, rounds + 1):
    for side in ('before', 'after'):
        b = [x for x in json.load(open(os.path.join(out, f'{side}-{r}.json')))['benchmarks'] if 'KeyedSelect' in x['name']][0]
        load = open(os.path.join(out, f'{side}-{r}.load')).read().strip()
        ratios[side].append(b['ratio'])
        print(f"round {r} {side:6}: load {load}, ratio {b['ratio']:.3f} (dataset {b['dataset_cpu_ms']:.1f} ms, C API {b['capi_cpu_ms']:.1f} ms)")
for side, v in ratios.items():
    print(f"{side}: ratio median {statistics.median(v):.3f} ({min(v):.3f}-{max(v):.3f})")
EOF
