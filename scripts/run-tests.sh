#!/usr/bin/env bash
# Builds Vyn and runs every test headless, checks the installed package with an application
# built against it, then runs the tests again under the sanitizers. Installs missing Debian
# packages when run as root.
#
# The sanitizer step builds a second tree with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build-san/, reused by later runs), runs every test there with any
# sanitizer report fatal, leaks included, and runs each fuzz target briefly from its kept seeds.
# VYN_SKIP_SANITIZERS=1 leaves that step out for a quick local run; CI never does.
#
# A private PostgreSQL server (scripts/lib/pgserver.sh) runs for both test runs, so the server
# tests run there too; it is stopped on every way out. Where PostgreSQL is not installed and
# cannot be, those tests report themselves skipped and say why.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/pgserver.sh"
cd "$VYN_ROOT"

vyn_ensure_packages "${VYN_PACKAGES[@]}" "${VYN_FUZZ_PACKAGES[@]}"
vyn_ensure_packages "${VYN_TEST_PACKAGES[@]}" ||
  echo "== Without PostgreSQL: the server tests will be skipped"

export QT_QPA_PLATFORM=offscreen
vyn_step "Build" vyn_build
vyn_step "API reference" vyn_build_docs
trap vyn_pg_stop EXIT
vyn_step "PostgreSQL for the server tests" vyn_pg_start ||
  echo "== No PostgreSQL server: the server tests will be skipped"
vyn_step "Tests" ctest --test-dir build --output-on-failure -j "$(vyn_jobs)" --timeout 600
# Every benchmark once, briefly.
vyn_step "Benchmarks, once each" scripts/run-bench.sh --smoke
# Installed, used by an application of its own, packaged.
vyn_step "Package" scripts/check-package.sh

if [ -n "${VYN_SKIP_SANITIZERS:-}" ]; then
  echo "== Sanitizer step skipped (VYN_SKIP_SANITIZERS is set)"
  echo "All tests passed."
  exit 0
fi

# The first report ends the process with an error; leaks are reported at exit.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
vyn_step "Sanitizer build" vyn_build_sanitized
vyn_step "Tests under the sanitizers" \
  ctest --test-dir "$VYN_SAN_DIR" --output-on-failure -j "$(vyn_jobs)" --timeout 900
vyn_step "Fuzz targets from their seeds" \
  vyn_run_fuzzers "$VYN_SAN_DIR" "${FUZZ_SMOKE_SECONDS:-15}"
echo "All tests passed."
