#!/usr/bin/env bash
# Runs one benchmark executable of two builds alternately and prints each benchmark's wall and CPU
# time, median over the rounds, side by side (the machine's load beside it).
#
#   bench/side-by-side.sh BEFORE AFTER EXECUTABLE [ROUNDS] [-- benchmark options]
#
# BEFORE and AFTER are build folders (or copies of one: the executable anywhere under it, its shared
# libraries in its bin/). EXECUTABLE is the benchmark's file name, e.g. kavro_inbound_bench.
# KAVRO_TEST_DB, when set, adds the PostgreSQL runs as the executable does.
set -euo pipefail
before=$1 after=$2 exe=$3 rounds=${4:-3}
shift $(( $# >= 4 ? 4 : 3 ))
[ "${1:-}" = "--" ] && shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
find_exe() { find "$1" -type f -name "$exe" -perm -u+x | head -n 1; }
for side in before after; do
  dir=${!side}
  [ -n "$(find_exe "$dir")" ] || { echo "no $exe under $dir" >&2; exit 1; }
done
for r in $(seq 1 "$rounds"); do
  for side in before after; do
    dir=${!side}
    echo "round $r $side: load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    LD_LIBRARY_PATH="$dir/bin" QT_QPA_PLATFORM=offscreen "$(find_exe "$dir")" \
      --benchmark_format=json --benchmark_out="$out/$side-$r.json" --benchmark_out_format=json "$@" >/dev/null 2>&1
  done
done
python3 - "$out" <<'EOF'
import json, os, statistics, sys
from collections import defaultdict
out = sys.argv[1]
times = defaultdict(lambda: defaultdict(list))
for f in sorted(os.listdir(out)):
    side = f.split('-')[0]
    for b in json.load(open(os.path.join(out, f))).get('benchmarks', []):
        if b.get('run_type') == 'aggregate' or b.get('error_occurred'):
            continue
        unit = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[b.get('time_unit', 'ns')]
        times[b['name']][side].append((b['real_time'] * unit, b['cpu_time'] * unit))
def fmt(v):
    if not v:
        return '-'
    return '%.3g ms wall, %.3g ms CPU (%.3g-%.3g)' % (statistics.median(x[0] for x in v), statistics.median(x[1] for x in v),
                                                     min(x[1] for x in v), max(x[1] for x in v))
for name, sides in times.items():
    print(f"{name}\n  before: {fmt(sides['before'])}\n  after:  {fmt(sides['after'])}")
EOF
