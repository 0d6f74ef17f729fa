#!/usr/bin/env bash
# Runs the load and extraction benchmark beside ripgrep and grep on the same file, in one run,
# and prints the ratios. Builds nothing.
#
#   bench/run_load_bench.sh BUILD_DIR CORPUS [ANSI_CODESET]
#
# Make a corpus first, e.g.:
#   BUILD_DIR/bench/bench_make_corpus /tmp/corpus-1252.txt --size-mb 256 --encoding windows-1252
set -euo pipefail

build="${1:?build folder}"
corpus="${2:?corpus file}"
ansi="${3:-windows-1252}"
bench="$build/bench/bench_load_extract"
[ -x "$bench" ] || { echo "missing $bench (build the Release tree first)" >&2; exit 1; }
[ -f "$corpus" ] || { echo "missing corpus $corpus" >&2; exit 1; }

size=$(stat -c %s "$corpus")
cat "$corpus" >/dev/null # into the page cache, for every program alike

calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }

# Best of three wall-clock runs of a shell command, in seconds.
best_of_three() {
  local best="" start end
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    bash -c "$1"
    end=$(date +%s.%N)
    best=$(awk -v t="$(calc "$end - $start")" -v b="$best" 'BEGIN { printf "%.3f", (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}

rg_cmd="rg -o -a '[^\\x01-\\x20,]*@[^\\x01-\\x20,]*' '$corpus'"
grep_cmd="LC_ALL=C grep -a -oE '[^[:space:],]*@[^[:space:],]*' '$corpus'"
rg_s=$(best_of_three "$rg_cmd >/dev/null")
# GNU grep stops at the first match when its output is /dev/null itself: give it a pipe.
grep_s=$(best_of_three "$grep_cmd | cat >/dev/null")
rg_n=$(bash -c "$rg_cmd | wc -l")
grep_n=$(bash -c "$grep_cmd | wc -l")

out=$("$bench" "$corpus" --repeat 3 --ansi "$ansi")
echo "$out"
result=$(echo "$out" | grep '^RESULT')
ours=$(echo "$result" | sed -E 's/.*load_extract_s=([0-9.]+).*/\1/')
first=$(echo "$result" | sed -E 's/.*first_run_s=([0-9.]+).*/\1/')
save=$(echo "$result" | sed -E 's/.*save_s=([0-9.]+).*/\1/')
peak=$(echo "$result" | sed -E 's/.*peak_mib=([0-9.]+).*/\1/')
size_mib=$(calc "$size / 1048576")

echo
printf 'file            %s (%.0f MiB)\n' "$corpus" "$size_mib"
printf 'rg -o           %s s   (%s matches)\n' "$rg_s" "$rg_n"
printf 'grep -oE        %s s   (%s matches)\n' "$grep_s" "$grep_n"
printf 'load+extract    %s s   ratio to rg %.2f (target <= 0.50), to grep %.2f\n' "$ours" \
  "$(calc "$ours / $rg_s")" "$(calc "$ours / $grep_s")"
printf 'first run       %s s   ratio to rg %.2f (fresh memory: page faults)\n' "$first" "$(calc "$first / $rg_s")"
printf 'save addresses  %s s   (target < 0.3 s)\n' "$save"
printf 'peak memory     %s MiB  = %.2f x file size (target <= 3)\n' "$peak" "$(calc "$peak / $size_mib")"
