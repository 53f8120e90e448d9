#!/usr/bin/env bash
# Runs one fuzz target for a while (default 10 minutes) over its seed
# corpus. New inputs go to build/fuzz/corpus/TARGET, crashes to
# build/fuzz/artifacts/; the seeds in tests/fuzz/corpus/TARGET are only read.
# Usage: tools/fuzz.sh TARGET [seconds] [libFuzzer options...]
#   e.g. tools/fuzz.sh server_messages 600
# Targets: the names of tests/fuzz/*.cpp other than fuzz_support.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: tools/fuzz.sh TARGET [seconds] [libFuzzer options...]" >&2
  ls tests/fuzz/*.cpp | sed 's|.*/||; s|\.cpp$||' | grep -v '^fuzz_support$' >&2
  exit 2
fi
target=$1
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
[ -f "tests/fuzz/$target.cpp" ] || { echo "no fuzz target $target" >&2; exit 2; }

bash tools/fuzz_build.sh "fuzz_$target"
work=build/fuzz/corpus/$target
mkdir -p "$work" build/fuzz/artifacts
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/"$target"- "$@" "$work" "tests/fuzz/corpus/$target"
