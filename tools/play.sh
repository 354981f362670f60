#!/usr/bin/env bash
# Builds and plays: in a window when a display exists, otherwise a headless run
# in which the bot plays every level, then prints the run's JSON report (its
# exit code is 1 when a level was left unfinished). Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAGFLIP_TESTS=OFF -DRAGFLIP_BENCH=OFF >/dev/null
game="$root/build/release/app/ragflip"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
else
  exec "$game" --headless --autoplay --report "$@"
fi
