#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs each for FUZZ_SECONDS (default 600) on one core, starting from its seeds.
# Usage: scripts/run-fuzz.sh [target...]   (default: every fuzz_* target)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$VYN_ROOT"

seconds=${FUZZ_SECONDS:-600}
vyn_ensure_packages "${VYN_PACKAGES[@]}" "${VYN_FUZZ_PACKAGES[@]}"

dir=build-fuzz
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVYN_FUZZ=ON -DVYN_BUILD_TESTS=OFF -DVYN_BUILD_BENCH=OFF
fi
cmake --build "$dir" -j "$(vyn_jobs)"

vyn_run_fuzzers "$dir" "$seconds" "$@"
