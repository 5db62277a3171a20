#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the display need,
# asking apt only when something is missing.
set -euo pipefail
# clang and its runtime libraries build the fuzz targets (scripts/fuzz.sh).
# pkg-config and man-db check the installed tree (scripts/install-check.sh); curl runs a
# README example. clang-format checks the code's layout (scripts/check-format.sh).
# libhamlib-utils has rotctld and rigctld for the follow tests. libssl-dev hashes the cached
# copies of fetched element files. gmt-gshhg-low has the shorelines the build turns into the
# world map's coastlines, read through libnetcdf-dev; the picture tests render in chromium, and
# imagemagick reads their screenshots back, pugixml their documents.
packages=(cmake g++ make libgtest-dev libbenchmark-dev libncurses-dev tmux
  nlohmann-json3-dev libhwy-dev clang libclang-rt-dev libcurl4-openssl-dev libssl-dev openssl
  pkg-config man-db curl libhamlib-utils clang-format gmt-gshhg-low libnetcdf-dev chromium
  imagemagick libpugixml-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
