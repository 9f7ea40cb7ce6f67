#!/usr/bin/env bash
# Compiles each source and header of src/, tests/ and bench/ on its own (-fsyntax-only, with the
# flags and the precompiled header of its target), so that no file leans on an include a neighbour in
# its batch makes. Run after a build (it reads build/compile_commands.json and the generated headers).
#
#   scripts/compile-alone.sh             the files changed against main (their merge base), committed
#                                        or not, and new files
#   scripts/compile-alone.sh BASE        the files changed against BASE (CI: the first parent, HEAD^)
#   scripts/compile-alone.sh --all       every file (some 1 hour of CPU)
#   scripts/compile-alone.sh -- FILE...  the files named
#
# KAVRO_JOBS compilers at a time (default: the number of cores). A header is compiled as a unit that
# includes it alone, with the flags of a source of its folder (or of the nearest folder above).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build}
DB="$BUILD_DIR/compile_commands.json"
[ -f "$DB" ] || { echo "compile-alone: $DB is missing; build first (scripts/build.sh)" >&2; exit 2; }

files=()
mode=${1:-main}
if [ "$mode" != "--all" ] && [ "$mode" != "--" ] && ! git merge-base "$mode" HEAD > /dev/null 2>&1; then
  echo "compile-alone: no common commit with $mode: every file is checked"
  mode=--all
fi
if [ "$mode" = "--all" ]; then
  mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
elif [ "$mode" = "--" ]; then
  shift
  files=("$@")
else
  from=$(git merge-base "$mode" HEAD)
  mapfile -t files < <( { git diff --name-only --diff-filter=d "$from" -- src tests bench
                          git ls-files --others --exclude-standard -- src tests bench; } \
                        | grep -E '\.(cpp|h)$' | sort -u)
fi

work=$(mktemp -d /tmp/kavro-alone.XXXXXX)
trap 'rm -rf "$work"' EXIT

# One line a compiled unit: file, directory, command (from the JSON of CMake's Ninja generator, one
# key a line).
awk '
  function value(line) {
    sub(/^[ \t]*"[a-z]+": "/, "", line); sub(/",?[ \t]*$/, "", line)
    gsub(/\\"/, "\"", line); gsub(/\\\\/, "\\", line)
    return line
  }
  /^  "directory": / { dir = value($0) }
  /^  "command": /   { cmd = value($0) }
  /^  "file": /      { file = value($0) }
  /^}/               { if (file != "") print file "\t" dir "\t" cmd; file = "" }
' "$DB" > "$work/units"
# Each source of a batch, with its batch's line: the batch includes it by its absolute path.
while IFS=$'\t' read -r unit dir cmd; do
  if [[ "$unit" == */Unity/unity_* ]]; then
    sed -n 's/^#include "\(.*\)"$/\1/p' "$unit" | while read -r src; do
      printf '%s\t%s\t%s\n' "$src" "$dir" "$cmd"
    done
  else
    printf '%s\t%s\t%s\n' "$unit" "$dir" "$cmd"
  fi
done < "$work/units" > "$work/sources"

cut -f1 "$work/sources" | grep -E "^$ROOT/.*\.cpp$" | sort -u > "$work/units-of-repo"

# The line of a unit (directory, command).
line_of() { awk -F'\t' -v f="$1" '$1 == f { print $2 "\t" $3; exit }' "$work/sources"; }

# The command of a file: a source's own; a header's, that of a source of its folder that includes it,
# else of any source that includes it, else of a source of its folder or of the nearest folder above.
command_for() {
  local path=$1 dir name includers unit
  if [[ "$path" == *.cpp ]]; then
    line_of "$path"
    return
  fi
  dir=$(dirname "$path")
  name=$(basename "$path")
  includers=$(xargs grep -l -E "^#include \"([^\"]*/)?${name//./\\.}\"" < "$work/units-of-repo" || true)
  unit=$(grep -m1 "^$dir/[^/]*$" <<< "$includers" || true)
  [ -n "$unit" ] || unit=$(head -1 <<< "$includers")
  while [ -z "$unit" ] && [ "$dir" != "$ROOT" ] && [ "$dir" != "/" ]; do
    unit=$(grep -m1 "^$dir/" "$work/units-of-repo" || true)
    dir=$(dirname "$dir")
  done
  [ -z "$unit" ] || line_of "$unit"
}

n=0
skipped=()
: > "$work/jobs"
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  path="$ROOT/$f"
  line=$(command_for "$path")
  if [ -z "$line" ]; then
    skipped+=("$f")
    continue
  fi
  n=$((n + 1))
  dir=${line%%$'\t'*}
  cmd=${line#*$'\t'}
  # the object, its dependency file and the unit itself leave the command; the file alone comes in
  cmd=$(sed -E 's/ -o [^ ]+//; s/ -MD//; s/ -MT [^ ]+//; s/ -MF [^ ]+//; s/ -c [^ ]+$//' <<< "$cmd")
  if [[ "$f" == *.cpp ]]; then
    unit="$path"
  else
    unit="$work/unit$n.cpp"
    printf '#include "%s"\n' "$path" > "$unit"
  fi
  printf '%s\0%s\0%s\0' "$f" "$dir" "$cmd -fsyntax-only $unit" >> "$work/jobs"
done

for f in "${skipped[@]}"; do
  echo "compile-alone: not in this build, not checked: $f"
done
if [ "$n" -eq 0 ]; then
  echo "compile-alone: no source or header to check"
  exit 0
fi

start=$(date +%s)
export work
# each job: its file, its directory, its command; a failure leaves the compiler's words in a file
xargs -0 -n 3 -P "${KAVRO_JOBS:-$(nproc)}" sh -c '
  cd "$2" && sh -c "$3" > "$work/out.$$" 2>&1 || { printf "%s\n" "$1" >> "$work/failed"; { echo "== $1"; head -40 "$work/out.$$"; } >> "$work/report"; }
  rm -f "$work/out.$$"
' check < "$work/jobs"
elapsed=$(( $(date +%s) - start ))

if [ -s "$work/failed" ]; then
  cat "$work/report"
  echo "compile-alone: $(wc -l < "$work/failed") of $n files do not compile on their own (${elapsed}s):"
  sed 's/^/  /' "$work/failed"
  exit 1
fi
echo "compile-alone: $n files compile on their own (${elapsed}s)"
