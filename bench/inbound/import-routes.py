#!/usr/bin/env python3
# The import routes' figures from the JSON of kavro_rotas_importacao_bench (bench/run-all.sh OUT_DIR
# keeps it): each route's median wall time with its range, the list's click over the form at each
# size, what the close adds (the form's invoice closed from the workspace) over the form, and each route's growth exponent from the smallest to the largest size, e = ln(t2 / t1) / ln(n2 / n1)
# on the medians (the range: the exponents of the slowest small run against the fastest large one and back).
#
#   bench/inbound/import-routes.py OUT_DIR [OUT_DIR...]
import json
import math
import os
import statistics
import sys
from collections import defaultdict

UNIT_MS = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}


def main(folders):
    runs = defaultdict(list)  # (backend, route, items) -> wall ms
    for folder in folders:
        path = os.path.join(folder, 'kavro_rotas_importacao_bench.json')
        for b in json.load(open(path)).get('benchmarks', []):
            if b.get('run_type') == 'aggregate' or b.get('error_occurred'):
                continue
            _, route, items, backend = b.get('run_name', b['name']).split('/')[:4]
            runs[(backend, route, int(items))].append(b['real_time'] * UNIT_MS[b.get('time_unit', 'ns')])
    fmt = lambda v: '%.3g s' % (v / 1000) if v >= 1000 else '%.3g ms' % v
    for backend in sorted({k[0] for k in runs}):
        sizes = sorted({k[2] for k in runs if k[0] == backend})
        print(f'## {backend}')
        for n in sizes:
            form, lista = runs.get((backend, 'Formulario', n), []), runs.get((backend, 'Lista', n), [])
            fecho = runs.get((backend, 'Fechamento', n), [])
            line = f'{n} items:'
            for name, v in (('form', form), ('close', fecho), ('list', lista)):
                if v:
                    line += f' {name} {fmt(statistics.median(v))} ({fmt(min(v))}-{fmt(max(v))}, {len(v)} runs);'
            if form and lista:
                line += f' list / form {statistics.median(lista) / statistics.median(form):.2f};'
            if form and fecho:
                line += f' close / form {statistics.median(fecho) / statistics.median(form):.2f}'
            print(line)
        if len(sizes) >= 2:
            n1, n2 = sizes[0], sizes[-1]
            for route in ('Formulario', 'Fechamento', 'Lista'):
                a, b = runs.get((backend, route, n1)), runs.get((backend, route, n2))
                if a and b:
                    e = lambda t1, t2: math.log(t2 / t1) / math.log(n2 / n1)
                    print(f'{route} {n1} -> {n2}: {statistics.median(b) / statistics.median(a):.1f}x, exponent '
                          f'{e(statistics.median(a), statistics.median(b)):.2f} ({e(max(a), min(b)):.2f}-{e(min(a), max(b)):.2f})')


if __name__ == '__main__':
    main(sys.argv[1:])
