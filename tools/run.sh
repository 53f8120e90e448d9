#!/usr/bin/env bash
# Builds Orvane and runs it: the desktop window (orvane-desktop) when a
# graphical session is there, the terminal host (orvane) otherwise. It builds
# in a folder of its own, build/run, without tests or benchmarks, so that it
# never changes the settings of the test builds (and they never change its
# own).
# Usage: tools/run.sh [--desktop | --terminal] [the program's options...]
set -euo pipefail
cd "$(dirname "$0")/.."

mode=""
case "${1:-}" in
  --desktop) mode=desktop; shift ;;
  --terminal) mode=terminal; shift ;;
esac
if [ -z "$mode" ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then mode=desktop; else mode=terminal; fi
fi

bash tools/deps.sh build
cmake -S . -B build/run -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
if [ "$mode" = desktop ]; then
  cmake --build build/run -j "$(nproc)" --target orvane-desktop
  exec build/run/shell/orvane-desktop "$@"
fi
cmake --build build/run -j "$(nproc)" --target orvane
exec build/run/shell/orvane "$@"
