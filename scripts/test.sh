#!/usr/bin/env bash
# Builds and runs every test: once in a normal build, once with AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets run briefly in between. Any failure or
# sanitizer report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-deps.sh"
jobs="$(nproc)"

run_suite() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The parsers that take outside input, each fuzzed for a bounded time (a property broken fails).
"$root/scripts/fuzz.sh" 10
run_suite "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DPARVANE_SANITIZE=ON -DPARVANE_BUILD_BENCH=OFF
