#!/usr/bin/env bash
# Builds and runs every test: a normal build, then AddressSanitizer +
# UndefinedBehaviorSanitizer, then ThreadSanitizer for the threaded areas.
# Usage: tools/test.sh [ctest arguments...]   e.g. tools/test.sh -R Paths
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tools/tsan.supp"

build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Every setting is given, so that nothing an earlier configure left in a
# build folder's cache (such as tests switched off) carries over.
build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE= -DORV_TESTS=ON -DORV_BENCH=ON
build build/asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=address,undefined -DORV_TESTS=ON -DORV_BENCH=OFF
build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=thread -DORV_TESTS=ON -DORV_BENCH=OFF

echo "== tests (release)"
ctest --test-dir build/release --output-on-failure -j "$jobs" "$@"
echo "== tests (address, undefined)"
ctest --test-dir build/asan --output-on-failure -j "$jobs" "$@"
echo "== tests (thread: threaded areas)"
# The areas whose code starts threads (keep in step with tests/CMakeLists.txt).
threaded='^(audio|speech|streams|voice|net|api|shell)$'
ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L "$threaded" "$@"

# The fuzz targets, each over its corpus and for a few seconds (own build tree).
bash tools/fuzz_ci.sh
