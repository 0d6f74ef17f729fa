#!/usr/bin/env bash
# Runs the large-input benchmark: a 2 GiB file, one line of 200 MiB, 10 million empty lines, and
# 1000 cycles of load, extraction, sort and save on a 4 MiB file, each in a process of its own so
# that every peak is its own. Builds nothing; make a Release tree first.
#
#   bench/run_large_input.sh BUILD_DIR [WORK_DIR] [ANSI_CODESET]
#
# WORK_DIR (default: a new folder in /tmp) receives the generated files, about 2.3 GiB, all
# removed at the end. Needs some 7 GiB of free memory for the 2 GiB file.
set -euo pipefail

build="${1:?build folder}"
ansi="${3:-windows-1252}"
bench="$build/bench/bench_large_input"
corpus="$build/bench/bench_make_corpus"
for program in "$bench" "$corpus"; do
  [ -x "$program" ] || { echo "missing $program (build the Release tree first)" >&2; exit 1; }
done
work="${2:-}"
made_work=0
if [ -z "$work" ]; then
  work=$(mktemp -d /tmp/parvane-large-input.XXXXXX)
  made_work=1
else
  mkdir -p "$work"
fi
cleanup() {
  rm -f "$work"/parvane-*.txt "$work"/parvane-*.txt.saved
  [ "$made_work" = 0 ] || rmdir "$work"
}
trap cleanup EXIT

free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt $((3 * 1024 * 1024)) ]; then
  echo "less than 3 GiB free in $work" >&2
  exit 1
fi

echo "== 2 GiB file"
"$corpus" "$work/parvane-2g.txt" --size-mb 2048 --encoding windows-1252
"$bench" file "$work/parvane-2g.txt" --ansi "$ansi"
rm -f "$work/parvane-2g.txt"

echo "== one line of 200 MiB"
"$bench" long-line "$work" --mb 200 --ansi "$ansi"

echo "== 10 million empty lines"
"$bench" empty-lines "$work" --count 10000000 --ansi "$ansi"

echo "== 1000 cycles on a 4 MiB file"
"$corpus" "$work/parvane-4m.txt" --size-mb 4 --encoding windows-1252
"$bench" cycles "$work/parvane-4m.txt" --cycles 1000 --ansi "$ansi"
