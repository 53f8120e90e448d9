#!/usr/bin/env bash
# Configures and builds the fuzz targets in build/fuzz (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer). Sourced by fuzz.sh and
# fuzz_ci.sh; builds the targets named, or all of them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_LINE_TABLES_ONLY=ON -DORV_SANITIZE=address,undefined -DORV_FUZZ=ON \
  -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
if [ $# -eq 0 ]; then set -- fuzz; fi
cmake --build build/fuzz -j "${ORV_JOBS:-$(nproc)}" --target "$@"
