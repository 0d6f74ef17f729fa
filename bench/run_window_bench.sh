#!/usr/bin/env bash
# The program as a user meets it, beside ripgrep: the release executable is started with a corpus
# and "Extraction automatique" on, under Xvfb, and timed from its start until its window is mapped
# (xdotool); rg -o with the token pattern runs on the same file, the two alternating in one run,
# on all cores and on two (taskset -c 0,1 on both). Prints each time, the ratios of the medians and
# the peak memory (VmHWM) as a multiple of the file's size; checks once per setting that the list
# holds the expected number of entries (Ctrl+Shift+C, then the clipboard). Builds nothing.
#
#   bench/run_window_bench.sh BUILD_DIR [--runs N] [--size-mb N] [--work DIR] [--empty-lines]
#
# BUILD_DIR is a Release tree with the benchmarks (cmake -DCMAKE_BUILD_TYPE=Release). The corpora
# (bench_make_corpus, both modes, Windows-1252, read in the C locale's ANSI code page) are made in
# WORK_DIR (default: a new folder in /tmp, removed at the end). Goal: at most 0.5 x rg on all
# cores and 0.8 x rg on two, peak memory at most 3 x the file.
#
# --empty-lines also times files of 100 MB and 300 MB of line ends (one entry per byte), with
# "Extraction automatique" off and on, and prints the peak memory per entry beyond the file's
# size (goal: at most 14 bytes). Needs some 4 GiB of free memory.
set -euo pipefail

build="${1:?build folder}"
shift
runs=5
size_mb=261
work=""
empty_lines=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --size-mb) size_mb="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --empty-lines) empty_lines=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

program="$build/Parvane"
make_corpus="$build/bench/bench_make_corpus"
counter="$build/bench/bench_load_extract"
for file in "$program" "$make_corpus" "$counter"; do
  [ -x "$file" ] || { echo "missing $file (build the Release tree with its benchmarks first)" >&2; exit 1; }
done
for tool in Xvfb xdotool xclip rg taskset awk; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup-deps.sh installs it)" >&2; exit 1; }
done

made_work=0
if [ -z "$work" ]; then
  work=$(mktemp -d /tmp/parvane-window-bench.XXXXXX)
  made_work=1
fi
mkdir -p "$work/program" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
xvfb_pid=""
parvane_pid=""
cleanup() {
  [ -z "$parvane_pid" ] || kill "$parvane_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work/program" "$work/home" "$work/runtime"
  if [ "$made_work" = 1 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

# A private X server on a display nobody uses.
display=""
for n in $(seq 91 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done
DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }

# A copy of the program with no settings beside it: every start is a first start, with
# "Extraction automatique" checked.
cp "$program" "$work/program/Parvane"
run_env=(env DISPLAY="$display" QT_QPA_PLATFORM=xcb LC_ALL=C HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime")
pattern='[^\x01-\x20,]*@[^\x01-\x20,]*'

now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

# Seconds of rg -o on the file, with the CPU prefix given (empty or taskset).
time_rg() {
  local corpus="$1"; shift
  local start end
  start=$(now_ns)
  "$@" rg -o -a "$pattern" "$corpus" >/dev/null
  end=$(now_ns)
  seconds $((end - start))
}

# Starts the program on the file and prints the seconds until its window is mapped and its peak
# memory in KiB; with "check", then copies the list and compares the number of lines on the
# clipboard with the expected count. "Extraction automatique" is on unless AUTOMATIC is 0.
time_parvane() {
  local corpus="$1" expected="$2" check="$3"; shift 3
  local start end window="" hwm copied
  rm -f "$work/program/Parvane.INI"
  if [ "${AUTOMATIC:-1}" = 0 ]; then
    printf '[CASES_A_COCHER]\nchk_AUTO=0\n' >"$work/program/Parvane.INI"
  fi
  start=$(now_ns)
  "$@" "${run_env[@]}" "$work/program/Parvane" "$corpus" >/dev/null 2>&1 &
  parvane_pid=$!
  while :; do
    window=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$parvane_pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    if ! kill -0 "$parvane_pid" 2>/dev/null; then
      echo "Parvane ended before its window showed" >&2
      return 1
    fi
    sleep 0.002
  done
  end=$(now_ns)
  # The first paint and the layout of the list come after the mapping: the peak is read once the
  # program has settled.
  sleep 1
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$parvane_pid/status")
  if [ "$check" = check ]; then
    DISPLAY="$display" xdotool windowfocus --sync "$window" key ctrl+shift+c
    copied=""
    for _ in $(seq 600); do
      copied=$(DISPLAY="$display" timeout 20 xclip -o -selection clipboard 2>/dev/null | wc -l || true)
      [ "$copied" = "$expected" ] && break
      sleep 0.1
    done
    if [ "$copied" != "$expected" ]; then
      echo "the list holds $copied entries, not the $expected expected" >&2
      kill "$parvane_pid" 2>/dev/null || true
      return 1
    fi
  fi
  kill "$parvane_pid" 2>/dev/null || true
  wait "$parvane_pid" 2>/dev/null || true
  parvane_pid=""
  echo "$(seconds $((end - start))) $hwm"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

echo "machine: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The program on an empty start: what the window costs without a file.
empty_times=()
for _ in 1 2 3; do
  result=$(time_parvane "$work/none.txt" 0 no)
  empty_times+=("${result%% *}")
done
echo "empty start (no file): $(printf '%s\n' "${empty_times[@]}" | median) s median"

summary=()
for mode in mixed lines; do
  corpus="$work/corpus-$mode.txt"
  [ -f "$corpus" ] || "$make_corpus" "$corpus" --size-mb "$size_mb" --mode "$mode" --encoding windows-1252 >/dev/null
  cat "$corpus" >/dev/null # into the page cache, for both programs alike
  size_kib=$(( $(stat -c %s "$corpus") / 1024 ))
  lines=$(wc -l <"$corpus")
  expected=$("$counter" "$corpus" --only count --ansi windows-1252)
  echo
  echo "corpus $mode: $((size_kib / 1024)) MiB, $lines lines, $expected addresses"
  for cores in all 2; do
    prefix=()
    [ "$cores" = 2 ] && prefix=(taskset -c 0,1)
    ours=() theirs=() peaks=()
    for run in $(seq "$runs"); do
      check=no
      [ "$run" = 1 ] && check=check
      # Alternate which program goes first, so that neither always finds the machine warmer.
      if [ $((run % 2)) = 1 ]; then
        theirs+=("$(time_rg "$corpus" "${prefix[@]}")")
        result=$(time_parvane "$corpus" "$expected" "$check" "${prefix[@]}")
      else
        result=$(time_parvane "$corpus" "$expected" "$check" "${prefix[@]}")
        theirs+=("$(time_rg "$corpus" "${prefix[@]}")")
      fi
      ours+=("${result%% *}")
      peaks+=("${result##* }")
      printf '  %-4s cores, run %d: Parvane %s s, rg %s s, peak %s MiB\n' "$cores" "$run" "${ours[-1]}" \
        "${theirs[-1]}" "$((${peaks[-1]} / 1024))"
    done
    our_median=$(printf '%s\n' "${ours[@]}" | median)
    their_median=$(printf '%s\n' "${theirs[@]}" | median)
    peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
    summary+=("$(printf '| %-6s | %-4s | %s s (%s) | %s s (%s) | %s | %s x file |' "$mode" "$cores" "$our_median" \
      "$(printf '%s\n' "${ours[@]}" | range)" "$their_median" "$(printf '%s\n' "${theirs[@]}" | range)" \
      "$(awk -v a="$our_median" -v b="$their_median" 'BEGIN { printf "%.2f", a / b }')" \
      "$(awk -v p="$peak" -v s="$size_kib" 'BEGIN { printf "%.2f", p / s }')")")
  done
done

echo
echo "| corpus | cores | Parvane, start to window: median (range) | rg -o: median (range) | ratio | peak memory |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${summary[@]}"
echo "goal: ratio at most 0.50 on all cores and 0.80 on 2; peak memory at most 3 x file"

if [ "$empty_lines" = 1 ]; then
  echo
  echo "| file of line ends | Extraction automatique | cores | start to window | peak memory | per entry beyond the file |"
  echo "|---|---|---|---|---|---|"
  for mb in 100 300; do
    file="$work/empty-$mb.txt"
    head -c "$((mb * 1000000))" /dev/zero | tr '\0' '\n' >"$file"
    for automatic in 0 1; do
      for cores in all 2; do
        prefix=()
        [ "$cores" = 2 ] && prefix=(taskset -c 0,1)
        result=$(AUTOMATIC="$automatic" time_parvane "$file" 0 no "${prefix[@]}")
        hwm="${result##* }"
        printf '| %d MB | %s | %s | %s s | %d MiB | %s bytes |\n' "$mb" "$([ "$automatic" = 1 ] && echo on || echo off)" \
          "$cores" "${result%% *}" "$((hwm / 1024))" \
          "$(awk -v h="$hwm" -v n="$((mb * 1000000))" 'BEGIN { printf "%.2f", (h * 1024 - n) / n }')"
      done
    done
    rm -f "$file"
  done
  echo "goal: at most 14 bytes per entry beyond the file's size"
fi
