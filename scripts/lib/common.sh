# Shared set-up for the scripts: Debian packages, the build folder.
# Sourced, not run.

VYN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# What building, testing and running need on a fresh Debian 12.
VYN_PACKAGES=(
  g++ cmake ninja-build pkgconf
  qt6-base-dev libqt6sql6-sqlite qt6-qpa-plugins
  libsqlite3-dev libpq-dev libgtest-dev libbenchmark-dev
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  fonts-liberation2 fonts-dejavu-core poppler-utils unrtf doxygen
)
# The server tests need a PostgreSQL server; without it they are skipped.
VYN_TEST_PACKAGES=(postgresql)
# Fuzzing also needs clang with its libFuzzer and sanitizer runtimes.
VYN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

vyn_missing_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

# Installs what is missing when run as root; otherwise prints the one line to run and fails.
vyn_ensure_packages() {
  local missing
  missing=$(vyn_missing_packages "$@")
  [ -z "$missing" ] && return 0
  local line="apt-get install -y --no-install-recommends $missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && $line" >&2
    return 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${VYN_APT_UPDATED:-}" ]; then
    apt-get update
    export VYN_APT_UPDATED=1
  fi
  # shellcheck disable=SC2086
  apt-get install -y --no-install-recommends $missing
}

vyn_jobs() {
  nproc 2>/dev/null || echo 2
}

# Prints how long a step took: vyn_step <title> <command...>
vyn_step() {
  local title=$1 start=$SECONDS
  shift
  echo "== $title"
  "$@"
  local took=$((SECONDS - start))
  echo "== $title took $((took / 60))m$((took % 60))s"
}

# The test builds (build/ and the sanitizer tree) check the dataset window's invariants after
# every operation; a broken one aborts naming it. The package is built without the checks
# (scripts/check-package.sh).
VYN_TEST_BUILD_OPTIONS=(-DVYN_CHECK_INVARIANTS=ON)

# Configures <dir> again with the test builds' options when its cache lacks them.
vyn_ensure_test_options() {
  local dir=$1
  grep -q '^VYN_CHECK_INVARIANTS:BOOL=ON$' "$dir/CMakeCache.txt" 2>/dev/null && return 0
  if ! cmake "$dir" "${VYN_TEST_BUILD_OPTIONS[@]}" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    return 1
  fi
}

# The sanitizer tree: clang with AddressSanitizer and UndefinedBehaviorSanitizer, tests and
# libFuzzer targets in one build folder, reused by later runs.
VYN_SAN_DIR=build-san

vyn_build_sanitized() {
  local dir="$VYN_ROOT/$VYN_SAN_DIR"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$VYN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DVYN_SANITIZE=ON -DVYN_FUZZ=ON -DVYN_BUILD_BENCH=OFF \
      "${VYN_TEST_BUILD_OPTIONS[@]}" "$@"
  fi
  vyn_ensure_test_options "$dir"
  cmake --build "$dir" -j "$(vyn_jobs)"
}

# Configures build/ with Ninja, once (again when its cache lacks the test builds' options).
# CMake's report goes to build/configure.log; it is shown when configuring fails.
vyn_configure() {
  local dir="$VYN_ROOT/build"
  if [ -f "$dir/build.ninja" ]; then
    vyn_ensure_test_options "$dir"
    return
  fi
  mkdir -p "$dir"
  if ! cmake -S "$VYN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${VYN_TEST_BUILD_OPTIONS[@]}" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    return 1
  fi
}

# Builds build/: every target, or only the given ones and what they need.
vyn_build() {
  vyn_configure
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$VYN_ROOT/build" -j "$(vyn_jobs)" "${targets[@]}"
}

# Builds the API reference in build/docs/html and fails on any Doxygen warning.
vyn_build_docs() {
  vyn_configure
  cmake --build "$VYN_ROOT/build" --target docs
  local log="$VYN_ROOT/build/docs/warnings.log"
  if [ -s "$log" ]; then
    echo "The API reference has Doxygen warnings:" >&2
    cat "$log" >&2
    return 1
  fi
}

# Runs each libFuzzer target built in <dir> for <seconds> on one core, starting from its kept
# seeds and the corpus of earlier runs: vyn_run_fuzzers <dir> <seconds> [target...]
vyn_run_fuzzers() {
  local dir=$1 seconds=$2 t exe family src corpus
  shift 2
  local targets=("$@")
  if [ ${#targets[@]} -eq 0 ]; then
    while IFS= read -r t; do targets+=("$(basename "$t")"); done \
      < <(find "$dir/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort)
  fi
  [ ${#targets[@]} -gt 0 ] || { echo "No fuzz targets in $dir" >&2; return 1; }
  for t in "${targets[@]}"; do
    exe=$(find "$dir/fuzz" -type f -name "$t" -perm -u+x | head -n 1)
    [ -n "$exe" ] || { echo "No fuzz target $t" >&2; return 1; }
    family=${t#fuzz_}
    src="$VYN_ROOT/fuzz/$family"
    corpus="$dir/corpus/$family"
    mkdir -p "$corpus" "$dir/artifacts"
    local opts=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$dir/artifacts/$t-")
    [ -f "$src/$family.dict" ] && opts+=(-dict="$src/$family.dict")
    local seeds=()
    [ -d "$src/seeds" ] && seeds+=("$src/seeds")
    echo "== $t for ${seconds}s"
    QT_QPA_PLATFORM=offscreen "$exe" "${opts[@]}" "$corpus" "${seeds[@]}"
  done
}
