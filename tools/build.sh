#!/usr/bin/env bash
# Configures and builds one build tree.
# Usage: tools/build.sh <dir> [cmake -D options...] [--target T]...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
options=(); target=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ]; then target+=("$2"); shift 2; else options+=("$1"); shift; fi
done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "${options[@]}" >/dev/null
else
  cmake "$dir" "${options[@]}" >/dev/null
fi
jobs=${RAGFLIP_JOBS:-$(nproc)}
if [ ${#target[@]} -gt 0 ]; then
  cmake --build "$dir" --parallel "$jobs" --target "${target[@]}"
else
  cmake --build "$dir" --parallel "$jobs"
fi
