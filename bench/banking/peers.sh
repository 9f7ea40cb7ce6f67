#!/bin/sh
# The slip engine side by side with two JavaScript packages that do the same jobs, in one run:
#   (b) digitable line from a finished bar code   @mrmgomes/boleto-utils  codBarras2LinhaDigitavel
#   (c) typed line checked                         @brazilian-utils/brazilian-utils  isValidBoleto
#                                                  @mrmgomes/boleto-utils  validarBoleto
# beside them a bare QString of a line's size made and freed (BM_BareQString/54), the floor of the
# ...Text forms.
# Both sides take the same 2,900 bar codes and lines (100 a bank) that the C++ bench writes with
# --csv. The packages are installed, at the pinned versions below, into a folder of their own
# (KAVRO_PEERS_DIR, by default ~/.cache/kavro-bench-peers), never into the project's tree, and are
# only called through their public functions.
#
# Usage: bench/banking/peers.sh [BUILD_DIR]    (default: build; a Release build gives the figures)
set -eu

raiz=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$raiz/build}
bench=$build/bench/banking/kavro_banking_bench
pasta=${KAVRO_PEERS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kavro-bench-peers}
BRAZILIAN_UTILS=@brazilian-utils/brazilian-utils@2.4.0
BOLETO_UTILS=@mrmgomes/boleto-utils@1.3.3

command -v node >/dev/null || { echo "node is needed (apt-get install nodejs npm)" >&2; exit 1; }
[ -x "$bench" ] || { echo "no $bench: build the target kavro_banking_bench first" >&2; exit 1; }

mkdir -p "$pasta"
marca=$pasta/.installed-$(echo "$BRAZILIAN_UTILS $BOLETO_UTILS" | tr '@/ ' '__-')
if [ ! -f "$marca" ]; then
    (cd "$pasta" && [ -f package.json ] || echo '{"name":"kavro-bench-peers","private":true}' > "$pasta/package.json")
    (cd "$pasta" && npm install --no-audit --no-fund --ignore-scripts --save-exact "$BRAZILIAN_UTILS" "$BOLETO_UTILS" >/dev/null)
    touch "$marca"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
entradas=$tmp/slips.csv

# C++ first writes the inputs, then times (b) and (c); node then times the same inputs.
"$bench" --csv="$entradas" --benchmark_filter='^BM_(LineFromBarCode|LineFromBarCodeText|ValidateTypedLine|ValidateTypedLineKeepCode|BareQString/54)$' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json > "$tmp/cpp.json"

cat > "$tmp/peers.mjs" <<'JS'
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
const [pasta, entradas, cppJson] = process.argv.slice(2);
const require = createRequire(pasta + '/package.json');
const bu = require('@brazilian-utils/brazilian-utils');
const bol = require('@mrmgomes/boleto-utils');

const linhas = readFileSync(entradas, 'utf8').trim().split('\n').slice(1).map(l => l.split(','));
const codigos = linhas.map(l => l[1]);
const digitaveis = linhas.map(l => l[2]);

// Items per CPU second of fn over the inputs (the process's user and system time, as Google
// Benchmark counts the C++ side, so a busy machine weighs on both alike): the median of seven
// rounds of at least 0.3 s each.
function cpu() { const u = process.cpuUsage(); return (u.user + u.system) / 1e6; }
function medir(fn, entradas) {
  for (let i = 0; i < 3; ++i) for (const e of entradas) fn(e); // warm up the JIT
  const rodadas = [];
  for (let r = 0; r < 7; ++r) {
    let n = 0; const t0 = cpu(); let t = t0;
    while (t - t0 < 0.3) { for (const e of entradas) fn(e); n += entradas.length; t = cpu(); }
    rodadas.push(n / (t - t0));
  }
  rodadas.sort((a, b) => a - b);
  return rodadas[3];
}

// The packages must agree with the engine on these inputs, or the timing compares different work.
for (let i = 0; i < codigos.length; ++i) {
  if (bol.codBarras2LinhaDigitavel(codigos[i], true) !== digitaveis[i]) throw new Error('boleto-utils line differs: ' + codigos[i]);
  if (!bu.isValidBoleto(digitaveis[i])) throw new Error('brazilian-utils rejects ' + digitaveis[i]);
  if (!bol.validarBoleto(digitaveis[i]).sucesso) throw new Error('boleto-utils rejects ' + digitaveis[i]);
}

const js = {
  b_boleto_utils: medir(c => bol.codBarras2LinhaDigitavel(c, true), codigos),
  c_brazilian_utils: medir(l => bu.isValidBoleto(l), digitaveis),
  c_boleto_utils: medir(l => bol.validarBoleto(l), digitaveis),
};
const cpp = {};
for (const b of JSON.parse(readFileSync(cppJson, 'utf8')).benchmarks)
  if (b.aggregate_name === 'median') cpp[b.run_name] = b.items_per_second;

const f = v => (v / 1e6).toFixed(2).padStart(7) + ' M/s';
const linha = (trabalho, cppNome, cppV, jsNome, jsV) =>
  console.log(`${trabalho.padEnd(4)} ${cppNome.padEnd(26)} ${f(cppV)}   ${jsNome.padEnd(34)} ${f(jsV)}   ratio ${(cppV / jsV).toFixed(1)}x`);
console.log(`${linhas.length} inputs; node ${process.version}; C++ medians of 3, JS medians of 7 rounds; items per CPU second`);
linha('(b)', 'LineFromBarCode', cpp.BM_LineFromBarCode, 'boleto-utils codBarras2LinhaDigitavel', js.b_boleto_utils);
linha('(b)', 'LineFromBarCodeText', cpp.BM_LineFromBarCodeText, 'boleto-utils codBarras2LinhaDigitavel', js.b_boleto_utils);
linha('(c)', 'ValidateTypedLine', cpp.BM_ValidateTypedLine, 'brazilian-utils isValidBoleto', js.c_brazilian_utils);
linha('(c)', 'ValidateTypedLineKeepCode', cpp.BM_ValidateTypedLineKeepCode, 'brazilian-utils isValidBoleto', js.c_brazilian_utils);
linha('(c)', 'ValidateTypedLine', cpp.BM_ValidateTypedLine, 'boleto-utils validarBoleto', js.c_boleto_utils);
const maisRapido = Math.max(js.c_brazilian_utils, js.c_boleto_utils);
console.log(`(c) against the faster package: ${(cpp.BM_ValidateTypedLine / maisRapido).toFixed(1)}x; (b): ${(cpp.BM_LineFromBarCode / js.b_boleto_utils).toFixed(1)}x`);
// The QString each ...Text form gives, made and freed alone: the most a Text form could reach.
if (cpp['BM_BareQString/54'])
  linha('(b)', 'BareQString/54 (the floor)', cpp['BM_BareQString/54'], 'boleto-utils codBarras2LinhaDigitavel', js.b_boleto_utils);
JS
node "$tmp/peers.mjs" "$pasta" "$entradas" "$tmp/cpp.json"
