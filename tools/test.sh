#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"
build="$root/build/test"
bash "$root/tools/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DRAGFLIP_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DRAGFLIP_BENCH=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$build" --output-on-failure --parallel "${RAGFLIP_JOBS:-$(nproc)}" --timeout 600

# The readers of outside text under libFuzzer (clang), each for a bounded
# time (RAGFLIP_FUZZ_SECONDS, 20 s by default). Inputs may be large enough to
# nest far deeper than any limit.
fuzz="$root/build/fuzz"
targets=(fuzz_record_decoder fuzz_template_reader fuzz_asset_catalogue)
CC=clang CXX=clang++ bash "$root/tools/build.sh" "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGFLIP_TESTS=OFF \
  -DRAGFLIP_BENCH=OFF -DRAGFLIP_FUZZ=ON -DRAGFLIP_SANITIZE=ON $(printf -- '--target %s ' "${targets[@]}")
fuzz_run() {  # <target> <seed corpus> <largest input>
  local corpus
  corpus=$(mktemp -d)
  echo "== $1"
  local status=0
  (cd "$corpus" && "$fuzz/tests/fuzz/$1" -max_total_time="${RAGFLIP_FUZZ_SECONDS:-20}" -max_len="$3" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$root/tests/fuzz/corpus/$2" 2>&1 | tail -n 3) ||
    status=$?
  rm -rf "$corpus"
  return "$status"
}
fuzz_run fuzz_record_decoder record 131072
fuzz_run fuzz_template_reader template 65536
fuzz_run fuzz_asset_catalogue catalogue 65536
