#!/usr/bin/env python3
# One line a benchmark from the JSON files bench/run-all.sh leaves: the median CPU and wall time over
# the repetitions with their range, the repetitions, and the counters' medians with their range.
#
#   bench/summary.py OUT_DIR
import json
import os
import statistics
import sys

UNIT_MS = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}
SKIP = {'name', 'run_name', 'run_type', 'repetitions', 'repetition_index', 'threads', 'iterations',
        'real_time', 'cpu_time', 'time_unit', 'family_index', 'per_family_instance_index', 'aggregate_name',
        'aggregate_unit', 'label', 'error_occurred', 'error_message'}


def ms(v):
    if v >= 100:
        return '%.0f' % v
    if v >= 1:
        return '%.3g' % v
    return '%.3g' % v


def main(folder):
    for f in sorted(os.listdir(folder)):
        if not f.endswith('.json'):
            continue
        try:
            runs = json.load(open(os.path.join(folder, f))).get('benchmarks', [])
        except json.JSONDecodeError as e:
            print(f'{f}: unreadable ({e})')
            continue
        print(f'## {f[:-5]}')
        order, byname, errors = [], {}, {}
        for b in runs:
            if b.get('run_type') == 'aggregate':
                continue
            name = b.get('run_name', b['name'])
            if b.get('error_occurred'):
                errors[name] = b.get('error_message', '')
                continue
            if name not in byname:
                order.append(name)
                byname[name] = []
            byname[name].append(b)
        for name, msg in errors.items():
            print(f'{name}: error: {msg}')
        for name in order:
            bs = byname[name]
            u = UNIT_MS[bs[0].get('time_unit', 'ns')]
            cpu = [b['cpu_time'] * u for b in bs]
            wall = [b['real_time'] * u for b in bs]
            extra = []
            for k in bs[0]:
                if k in SKIP or not isinstance(bs[0][k], (int, float)):
                    continue
                vals = [b[k] for b in bs if isinstance(b.get(k), (int, float))]
                spread = f' ({min(vals):.4g}-{max(vals):.4g})' if len(vals) > 1 and min(vals) != max(vals) else ''
                extra.append(f'{k}={statistics.median(vals):.4g}{spread}')
            print(f'{name}: CPU {ms(statistics.median(cpu))} ms ({ms(min(cpu))}-{ms(max(cpu))}), '
                  f'wall {ms(statistics.median(wall))} ms ({ms(min(wall))}-{ms(max(wall))}), '
                  f'{len(bs)}x{bs[0]["iterations"]} ' + ' '.join(extra))


if __name__ == '__main__':
    main(sys.argv[1])
