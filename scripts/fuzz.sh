#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, AddressSanitizer and UBSan in build/fuzz,
# then runs each for a bounded time on a copy of its seed corpus. Any finding (a broken property,
# a sanitizer report, a leak, a crash or a hang) fails the run; its input is kept in
# build/fuzz/findings/.
#   scripts/fuzz.sh [seconds-per-target] [target ...]     e.g. scripts/fuzz.sh 300 textload
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10}"
shift || true
"$root/scripts/setup-deps.sh"

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVANE_BUILD_FUZZ=ON -DPARVANE_SANITIZE=ON -DPARVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target parvane_fuzz -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$binary" | sed 's/^fuzz_//')"); done
fi

# The targets write their files under TMPDIR, in memory where it can be: much faster than a disk.
# A finding aborts its target, so TMPDIR lies inside the folder this script removes.
memory=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then memory=/dev/shm; fi
work="$(mktemp -d "$memory/parvane-fuzz-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
findings="$build/findings"
mkdir -p "$findings"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

passed=0
failed=0
for name in "${targets[@]}"; do
  corpus="$work/corpus/$name"
  mkdir -p "$corpus"
  # A copy: what the run adds to it must not grow the repository's corpus.
  if [ -d "$root/tests/fuzz/corpus/$name" ]; then cp "$root/tests/fuzz/corpus/$name"/* "$corpus"/; fi
  options=(-max_total_time="$seconds" -timeout=30 -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$findings/$name-")
  if [ -f "$root/tests/fuzz/dict/$name.dict" ]; then options+=(-dict="$root/tests/fuzz/dict/$name.dict"); fi
  log="$build/fuzz/$name.log"
  if "$build/fuzz/fuzz_$name" "${options[@]}" "$corpus" >"$log" 2>&1; then
    echo "fuzz_$name: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no finding"
    passed=$((passed + 1))
  else
    echo "fuzz_$name: FINDING (input kept in $findings/, log $log)"
    grep -E -A12 'property broken|ERROR: |runtime error|SUMMARY' "$log" | head -60 || tail -40 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
