#!/usr/bin/env bash
# Runs one fuzz target for a while (default 10 minutes) over its seed
# corpus, without the leak check after every input (it costs about half the
# time), then checks every input of the corpus once for leaks. New inputs go
# to build/fuzz/corpus/TARGET, crashes to build/fuzz/artifacts/; the seeds in
# tests/fuzz/corpus/TARGET are only read. The target's own files live in a
# temporary folder that is removed afterwards, however the run ends.
# Usage: tools/fuzz.sh TARGET [seconds] [libFuzzer options...]
#   e.g. tools/fuzz.sh server_messages 600
# Targets: the names of the tests/fuzz/*.cpp that hold a fuzzer entry point.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: tools/fuzz.sh TARGET [seconds] [libFuzzer options...]" >&2
  grep -l LLVMFuzzerTestOneInput tests/fuzz/*.cpp | sed 's|.*/||; s|\.cpp$||' >&2
  exit 2
fi
target=$1
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
grep -qs LLVMFuzzerTestOneInput "tests/fuzz/$target.cpp" || { echo "no fuzz target $target" >&2; exit 2; }

bash tools/fuzz_build.sh "fuzz_$target"
# shellcheck source=tools/fuzz_options.sh
source tools/fuzz_options.sh
work=build/fuzz/corpus/$target
mkdir -p "$work" build/fuzz/artifacts
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
TMPDIR=$(mktemp -d "$(fuzz_scratch)/orvane-fuzz-run-XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
bin=build/fuzz/tests/fuzz/fuzz_$target
# shellcheck disable=SC2046
"$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/"$target"- $(fuzz_options "$target") "$@" "$work" "tests/fuzz/corpus/$target"
echo "== leak check over the corpus of $target"
# shellcheck disable=SC2046
"$bin" -runs=0 -timeout=20 -rss_limit_mb=4096 -detect_leaks=1 -artifact_prefix=build/fuzz/artifacts/"$target"-leak- \
  $(fuzz_options "$target") "$work" "tests/fuzz/corpus/$target"
