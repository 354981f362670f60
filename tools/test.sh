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

# The stored-record decoder under libFuzzer (clang), for a bounded time.
fuzz="$root/build/fuzz"
CC=clang CXX=clang++ bash "$root/tools/build.sh" "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAGFLIP_TESTS=OFF \
  -DRAGFLIP_BENCH=OFF -DRAGFLIP_FUZZ=ON -DRAGFLIP_SANITIZE=ON --target fuzz_record_decoder
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
(cd "$corpus" && "$fuzz/tests/fuzz/fuzz_record_decoder" -max_total_time="${RAGFLIP_FUZZ_SECONDS:-20}" \
  -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$root/tests/fuzz/corpus/record" 2>&1 | tail -n 3)
