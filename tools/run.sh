#!/usr/bin/env bash
# Builds Orvane and runs it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh build
cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target orvane
exec build/release/shell/orvane "$@"
