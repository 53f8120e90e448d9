#!/usr/bin/env bash
# Builds Orvane and runs it in this terminal. It builds in a folder of its
# own, build/run, without tests or benchmarks, so that it never changes the
# settings of the test builds (and they never change its own).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh build
cmake -S . -B build/run -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target orvane
exec build/run/shell/orvane "$@"
