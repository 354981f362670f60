#!/usr/bin/env bash
# Configures and builds one build tree. Usage: tools/build.sh <dir> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
else
  cmake "$dir" "$@" >/dev/null
fi
jobs=${RAGFLIP_JOBS:-$(nproc)}
cmake --build "$dir" --parallel "$jobs"
