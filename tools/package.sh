#!/usr/bin/env bash
# Builds Orvane's Debian package (a hardened release build), checked by
# lintian when it is installed, and installable with
#   apt install ./build/package/orvane_VERSION-REVISION_ARCH.deb
# Usage: tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh package

dir=build/package
cmake -S . -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE= -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"
(cd "$dir" && cpack -G DEB)
deb=$(ls "$dir"/orvane_*.deb)
echo "$deb"
# What a Debian packager would reject (tools/deps.sh test installs lintian).
if command -v lintian >/dev/null; then lintian --fail-on error "$deb"; fi
