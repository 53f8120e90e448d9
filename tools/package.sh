#!/usr/bin/env bash
# Builds Orvane's Debian package (a hardened release build), checked by
# lintian when it is installed, and installable with
#   apt install ./build/package/orvane_VERSION-REVISION_ARCH.deb
# Usage: tools/package.sh
# The number of compile jobs is DEB_BUILD_OPTIONS's parallel=N (as Debian's
# build tools give it), else CMAKE_BUILD_PARALLEL_LEVEL, else one per core.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-}
for option in ${DEB_BUILD_OPTIONS:-}; do
  case $option in parallel=*) jobs=${option#parallel=} ;; esac
done
jobs=${jobs:-$(nproc)}
case $jobs in
  '' | *[!0-9]* | 0*) echo "package.sh: the job count must be a whole number above 0, not '$jobs'" >&2; exit 2 ;;
esac

bash tools/deps.sh package

dir=build/package
cmake -S . -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE= -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs"
(cd "$dir" && cpack -G DEB)
deb=$(ls "$dir"/orvane_*.deb)
echo "$deb"
# What a Debian packager would reject (tools/deps.sh test installs lintian).
if command -v lintian >/dev/null; then lintian --fail-on error "$deb"; fi
