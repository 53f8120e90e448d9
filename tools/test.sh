#!/usr/bin/env bash
# Builds and runs every test: a normal build, then AddressSanitizer +
# UndefinedBehaviorSanitizer, then ThreadSanitizer for the threaded areas.
# Each build's tests run as soon as it is built, so that a failure in the
# normal build shows within minutes; the sanitizer builds still follow, and
# the script fails at the end when any build's tests failed. Once the normal
# build is done, the other builds compile one after another in the
# background at the lowest priority, beside whichever tests run: the tests
# spend most of their time waiting on speech and sockets, and the compiler
# takes only what they leave idle. A build that is done early starts the
# next at once, so that no build is left to run on alone after the tests it
# was meant to overlap.
# Usage: tools/test.sh [ctest arguments...]   e.g. tools/test.sh -R Paths
set -euo pipefail
cd "$(dirname "$0")/.."
# What the builds need is installed first; what only running the tests
# needs (the screen reader, the virtual display, lintian...) is installed
# while the normal build compiles, and waited for before its tests.
bash tools/deps.sh test-build

# Every command started beside another runs in a process group of its own,
# and every way out of the script (the end, a failure, an interrupt) ends
# the groups still running: a build that failed leaves no sanitized build
# compiling, no test running beside and no fuzz run behind it.
declare -A groups=()
in_group() {  # command...: run it in the background in a group of its own; its pid in $started
  set -m
  ( set +m; "$@" ) </dev/null &
  started=$!
  set +m
  groups[$started]=1
}
# Waits for a command started with in_group and returns its status.
wait_group() {  # pid
  local status=0
  wait "$1" || status=$?
  unset "groups[$1]"
  return "$status"
}
end_groups() {
  local g
  for g in "${!groups[@]}"; do kill -TERM -- "-$g" 2>/dev/null || true; done
  # A test or compiler that ignores the signal is ended after a grace.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    for g in "${!groups[@]}"; do kill -0 -- "-$g" 2>/dev/null || unset "groups[$g]"; done
    [ ${#groups[@]} -eq 0 ] && return 0
    sleep 0.5
  done
  for g in "${!groups[@]}"; do kill -KILL -- "-$g" 2>/dev/null || true; done
}
# A package installation is never cut short: dpkg left halfway needs a hand
# to mend. Every way out waits for it instead.
deps_pid=""
end_all() {
  end_groups
  if [ -n "$deps_pid" ]; then wait "$deps_pid" 2>/dev/null || true; fi
}
trap end_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

jobs=$(nproc)
# The tests spend most of their time waiting on the programs they drive, on
# speech and on sockets: a normal build's tests take about a quarter of a CPU
# per test-second. A small machine runs at least four at once, so that its
# cores are not left idle while two tests wait.
test_jobs=$(( jobs < 4 ? 4 : jobs ))
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tools/tsan.supp"

# The areas whose code starts threads (keep in step with tests/CMakeLists.txt):
# their test programs are all that the ThreadSanitizer build builds and runs.
threaded_areas=(audio speech streams voice net api shell)
threaded="^($(IFS='|'; echo "${threaded_areas[*]}"))\$"

configure() {  # dir, cmake args...
  local dir=$1; shift
  # Every setting is given, so that nothing an earlier configure left in a
  # build folder's cache (such as tests switched off) carries over.
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}

# Minutes and seconds since the script started, for the stage lines.
elapsed() { printf '%d:%02d' $((SECONDS / 60)) $((SECONDS % 60)); }

failed=() failed_lists=()
run_tests() {  # dir, name, tests at once, niceness, ctest args...
  local dir=$1 name=$2 at_once=$3 niceness=$4; shift 4
  echo "== tests ($name), at $(elapsed)"
  # The stage waits in the script, where a signal ends it and its tests.
  in_group nice -n "$niceness" ctest --test-dir "$dir" --output-on-failure --no-tests=error \
    -j "$at_once" -LE '^beside$' "$@"
  if ! wait_group "$started"; then
    failed+=("$name")
    failed_lists+=("$dir/Testing/Temporary/LastTestsFailed.log")
    echo "== tests ($name) FAILED; the other builds go on"
  fi
}

# A test labelled "beside" listens in real time for minutes and takes little
# of the machine (the walk with a screen reader): it starts with its build's
# other tests and runs on beside the stages that follow, instead of holding
# its stage open alone. It runs from a folder of its own, so that its log
# and its timings never mix with those of the build's other tests.
beside_dirs=() beside_pids=() beside_names=()
start_beside() {  # dir, name, ctest args...
  local dir=$1 name=$2; shift 2
  [ -n "$(ctest --test-dir "$dir" -N -L '^beside$' "$@" | sed -n 's/^Total Tests: [1-9].*/y/p')" ] || return 0
  mkdir -p "$dir-beside"
  printf 'subdirs("%s")\n' "$PWD/$dir" >"$dir-beside/CTestTestfile.cmake"
  rm -f "$dir-beside/status"
  in_group run_beside "$dir-beside" "$@"
  beside_dirs+=("$dir-beside") beside_pids+=("$started") beside_names+=("$name")
}
run_beside() {  # folder, ctest args...
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -L '^beside$' "$@" >"$dir/log" 2>&1
  echo $? >"$dir/status"
}
# Waits for what ran beside, shows its output and counts its failures.
finish_beside() {
  local i dir name
  for i in "${!beside_pids[@]}"; do
    dir=${beside_dirs[i]} name=${beside_names[i]}
    wait_group "${beside_pids[i]}" || true
    echo "== tests beside the others ($name), shown at $(elapsed)"
    cat "$dir/log"
    [ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || failed+=("$name (run beside)")
  done
}

# The builds that follow the normal one, each a command with its build
# folder, run in order in one niced background chain; each leaves its exit
# status in its folder and its output in the log there.
background_builds() {  # "dir command..." ...
  local spec dir
  for spec in "$@"; do
    dir=${spec%% *}
    mkdir -p "$dir"
    rm -f "$dir/background-build.status"
  done
  in_group build_chain "$@"
  chain_pid=$started
}
build_chain() {  # "dir command..." ...
  local spec dir
  for spec in "$@"; do
    dir=${spec%% *}
    # shellcheck disable=SC2086
    if nice -n 19 ${spec#* } >"$dir/background-build.log" 2>&1; then
      echo 0 >"$dir/background-build.status"
    else
      echo 1 >"$dir/background-build.status"
      exit 1
    fi
  done
}
# Waits for one build of the chain (the chain gone without a word for it is
# a failure); its log is shown whole when it failed.
wait_build() {  # dir
  while [ ! -s "$1/background-build.status" ]; do
    kill -0 "$chain_pid" 2>/dev/null || break
    sleep 1
  done
  if [ "$(cat "$1/background-build.status" 2>/dev/null)" != 0 ]; then
    cat "$1/background-build.log" >&2
    echo "== build of $1 FAILED" >&2
    exit 1
  fi
  tail -n 1 "$1/background-build.log"
}

# A suite's tests run in one process (cmake/test_processes.cmake); when
# tests are picked by name, a process per test, so that a test's own name
# picks it in every build.
processes=suite
if [ $# -gt 0 ]; then processes=test; fi
# Each tree is built once here, so each folder's files are compiled as one
# batch (cmake/build_cost.cmake): a quarter less work than batches of 16,
# and a file-local name that two files of a folder share fails the build.
unity=folder
configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_LINE_TABLES_ONLY=ON -DORV_SANITIZE= -DORV_TESTS=ON -DORV_BENCH=ON \
  -DORV_TEST_PROCESSES=$processes -DORV_UNITY_BATCH=$unity
# The sanitized trees are configured beside the normal build, each on one
# core that the build's start leaves idle.
# The AddressSanitizer build is clang's: GCC counts the records of
# UndefinedBehaviorSanitizer's checks among the globals that AddressSanitizer
# guards (about 60 MB in a test program), which every test's process then
# registered at its start and scanned for leaks at its end. Being clang's,
# it also builds the fuzz targets, over the same core with libFuzzer's
# coverage, instead of a tree of their own.
in_group configure build/asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DORV_LINE_TABLES_ONLY=ON -DORV_SANITIZE=address,undefined -DORV_TESTS=ON -DORV_BENCH=OFF -DORV_FUZZ=ON \
  -DORV_TEST_PROCESSES=$processes -DORV_UNITY_BATCH=$unity
asan_configured=$started
in_group configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_LINE_TABLES_ONLY=ON -DORV_SANITIZE=thread -DORV_TESTS=ON -DORV_BENCH=OFF \
  -DORV_TEST_PROCESSES=$processes -DORV_UNITY_BATCH=$unity
tsan_configured=$started

in_group bash tools/deps.sh test
deps_pid=$started
unset "groups[$deps_pid]"
in_group cmake --build build/release -j "$jobs"
wait_group "$started"
wait_group "$asan_configured"
wait_group "$tsan_configured"
builds=("build/asan cmake --build build/asan -j $jobs"
        "build/tsan cmake --build build/tsan -j $jobs --target ${threaded_areas[*]/#/test_}")
echo "== builds (address, undefined, with the fuzz targets; thread), beside the tests, at $(elapsed)"
background_builds "${builds[@]}"
if ! wait "$deps_pid"; then
  deps_pid=""
  echo "== installing the packages the tests run FAILED" >&2
  exit 1
fi
deps_pid=""
start_beside build/release release "$@"
run_tests build/release release "$test_jobs" 0 "$@"
wait_build build/asan
run_tests build/asan "address, undefined" "$test_jobs" 0 "$@"
wait_build build/tsan
wait_group "$chain_pid"
# A test program with a threaded label that the list above misses would be
# left unbuilt and silently skipped: the other sanitized build, which builds
# all (and leaves out the same normal-build-only tests), must list just as
# many threaded tests.
count() { ctest --test-dir "$1" -N -L "$threaded" | sed -n 's/^Total Tests: //p'; }
if [ "$(count build/tsan)" != "$(count build/asan)" ]; then
  echo "build/tsan has $(count build/tsan) threaded tests, build/asan $(count build/asan):" \
       "add the missing test program to threaded_areas in tools/test.sh" >&2
  exit 1
fi
# The fuzz targets of the AddressSanitizer tree, each over its corpus and
# for a few seconds, beside the last build's tests; left out when only some
# tests were asked for.
# Each target fuzzes for a fixed time: the tests beside it, which are not
# timed, give way to it, so that it runs about as many inputs as on an idle
# machine. Not on a small machine, where the fuzz run alone takes half the
# cores for minutes: there the tests keep their share, as their waits have
# a patience that a starved program could miss.
tsan_nice=0
if [ $# -eq 0 ]; then
  in_group bash -c 'bash tools/fuzz_ci.sh build/asan >build/fuzz-ci.log 2>&1'
  fuzz_pid=$started
  if [ "$jobs" -ge 4 ]; then tsan_nice=10; fi
fi
# ThreadSanitizer's runtime sleeps a second as each process ends, so that
# threads still running show their races: twice as many of these tests as
# cores run at once, and those seconds overlap instead of leaving cores
# idle (a small machine already runs more tests than it has cores).
tsan_jobs=$(( jobs * 2 > test_jobs ? jobs * 2 : test_jobs ))
run_tests build/tsan "thread: threaded areas" "$tsan_jobs" "$tsan_nice" -L "$threaded" "$@"
if [ $# -eq 0 ]; then
  wait_group "$fuzz_pid" && fuzz_status=0 || fuzz_status=$?
  echo "== fuzz targets"
  cat build/fuzz-ci.log
  [ "$fuzz_status" = 0 ] || failed+=("fuzz")
fi
finish_beside

echo "== all stages done at $(elapsed)"
if [ ${#failed[@]} -gt 0 ]; then
  # The failed tests' names last, where a log cut to its end still shows them.
  for list in "${failed_lists[@]}"; do
    [ -f "$list" ] && sed "s|^[0-9]*:|== failed in ${list%%/Testing/*}: |" "$list" >&2
  done
  printf '== FAILED: the tests of the %s build\n' "${failed[@]}" >&2
  exit 1
fi
