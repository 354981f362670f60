#!/usr/bin/env bash
# Builds and plays: in a window when a display exists, otherwise a headless run
# with the bot playing. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAGFLIP_TESTS=OFF -DRAGFLIP_BENCH=OFF >/dev/null
game="$root/build/release/app/ragflip"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
else
  exec "$game" --headless --seconds 60 --report "$@"
fi
