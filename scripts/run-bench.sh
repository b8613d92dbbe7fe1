#!/usr/bin/env bash
# Builds and runs every benchmark (Google Benchmark). Each benchmark measures its figures side
# by side with their baselines and reports the ratios. --smoke runs each case once, briefly, from
# the test build; figures come from build-bench/, built without the test builds' invariant checks
# (which cost the dataset time the package does not spend).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$VYN_ROOT"

args=()
smoke=0
if [ "${1:-}" = "--smoke" ]; then
  args+=(--benchmark_min_time=0.001)
  export VYN_BENCH_SMOKE=1
  smoke=1
  shift
fi
args+=("$@")

vyn_ensure_packages "${VYN_PACKAGES[@]}"
if [ "$smoke" = 1 ]; then
  vyn_build
  dir=build
else
  dir=build-bench
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$VYN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVYN_CHECK_INVARIANTS=OFF -DVYN_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$dir" -j "$(vyn_jobs)"
fi

export QT_QPA_PLATFORM=offscreen
# The server benchmarks need a PostgreSQL server: the test command's, else a private one.
if [ -z "${VYN_PG_SOCKET:-}" ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/lib/pgserver.sh"
  trap vyn_pg_stop EXIT
  vyn_pg_start || echo "== No PostgreSQL server: the server benchmarks will be skipped"
fi
found=0
while IFS= read -r bench; do
  found=1
  echo "== $(basename "$bench")"
  "$bench" "${args[@]}"
done < <(find "$dir/bench" -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort)
[ "$found" = 1 ] || echo "No benchmarks built."
