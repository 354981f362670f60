#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quiet:
# when everything is present it only asks dpkg and returns in a moment.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libfuzzer-14-dev libclang-rt-14-dev
  libbullet-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libepoxy-dev
  fonts-dejavu-core fontconfig libgl1-mesa-dri xvfb xauth
  libsqlite3-dev sqlite3
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev openssl
  nlohmann-json3-dev libspdlog-dev libfmt-dev libglm-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo -E); fi
echo "setup: installing ${#missing[@]} packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq >/dev/null
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
