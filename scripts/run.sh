#!/usr/bin/env bash
# Builds Parvane (release) and starts it; an optional file argument is passed on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPARVANE_BUILD_TESTS=OFF -DPARVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target Parvane
exec "$root/build/release/Parvane" "$@"
