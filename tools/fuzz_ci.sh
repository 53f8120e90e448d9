#!/usr/bin/env bash
# The fuzz step of the tests: builds every fuzz target, runs each over its
# whole seed corpus, then fuzzes each for a few seconds (FUZZ_SECONDS, 6 by
# default) without the per-input leak check, FUZZ_JOBS at a time (half the
# cores by default), and checks what that run found for leaks once. Any crash, leak or failed property
# fails the step; its input is kept in TREE/artifacts/.
# Usage: tools/fuzz_ci.sh [TREE]   TREE: a build folder whose fuzz targets are
#   built already (tools/test.sh gives its AddressSanitizer tree); by default
#   build/fuzz, built first.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build/fuzz}
if [ $# -eq 0 ]; then bash tools/fuzz_build.sh; fi
# shellcheck source=tools/fuzz_options.sh
source tools/fuzz_options.sh

seconds=${FUZZ_SECONDS:-6}
export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$tree/artifacts" "$tree/logs"

run() {  # target
  local t=$1 bin=$tree/tests/fuzz/fuzz_$1 work options
  options=$(fuzz_options "$t")
  # The target's own files go below a folder of this run, removed at the end.
  work=$(mktemp -d "$(fuzz_scratch)/orvane-fuzz-ci-XXXXXX")
  mkdir "$work/corpus" "$work/tmp"
  # Every seed once (leaks checked), then a short run from them into a
  # throw-away folder, then everything it kept once more with leaks checked.
  # shellcheck disable=SC2086
  if TMPDIR=$work/tmp "$bin" -runs=0 -timeout=20 -artifact_prefix="$tree/artifacts/$t-" $options \
       "tests/fuzz/corpus/$t" >"$tree/logs/$t.log" 2>&1 &&
     TMPDIR=$work/tmp "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -detect_leaks=0 \
       -print_final_stats=1 -artifact_prefix="$tree/artifacts/$t-" $options "$work/corpus" "tests/fuzz/corpus/$t" \
       >>"$tree/logs/$t.log" 2>&1 &&
     TMPDIR=$work/tmp "$bin" -runs=0 -timeout=20 -rss_limit_mb=4096 -detect_leaks=1 \
       -artifact_prefix="$tree/artifacts/$t-leak-" $options "$work/corpus" >>"$tree/logs/$t.log" 2>&1; then
    echo "fuzz $t: ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$tree/logs/$t.log" | head -n 1 | grep -o '[0-9]*$') runs)"
    rm -rf "$work"
  else
    rm -rf "$work"
    echo "fuzz $t: FAILED"
    tail -n 60 "$tree/logs/$t.log"
    return 1
  fi
}
export -f run
export seconds tree
export -f fuzz_options fuzz_scratch

echo "== fuzz"
# The targets are the sources with a fuzzer entry point.
targets=$(grep -l LLVMFuzzerTestOneInput tests/fuzz/*.cpp | sed 's|.*/||; s|\.cpp$||')
parallel=${FUZZ_JOBS:-$(( $(nproc) / 2 ))}
[ "$parallel" -ge 1 ] || parallel=1
# shellcheck disable=SC2086
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run {}'
