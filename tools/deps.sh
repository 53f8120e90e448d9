#!/usr/bin/env bash
# Installs the Debian packages Orvane needs, only those that are missing.
# Usage: tools/deps.sh build|test|test-build|package
#   test-build: what building the tests needs, without the programs that only
#   running them needs (tools/test.sh installs those while it builds).
set -euo pipefail

build_pkgs=(cmake ninja-build g++ pkg-config ccache
  nlohmann-json3-dev libsdl2-dev libsndfile1-dev libsoxr-dev libmpg123-dev libopus-dev
  python3 sox libsox-fmt-all vorbis-tools espeak-ng wamerican wamerican-large wamerican-small hunspell-fr-classical
  pokerth-data minetest-data
  libspeechd-dev libcurl4-openssl-dev libfaad-dev libutf8proc-dev libboost-dev libssl-dev
  qt6-base-dev qt6-qpa-plugins libqt6svg6 libxcb1-dev libsecret-1-dev)
test_build_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev libvo-aacenc-dev clang libclang-rt-14-dev lld)
test_pkgs=("${test_build_pkgs[@]}" tmux speech-dispatcher speech-dispatcher-espeak-ng openssl
  xvfb python3-pyatspi dbus-x11 at-spi2-core
  orca metacity gsettings-desktop-schemas dconf-gsettings-backend dconf-service
  desktop-file-utils appstream x11-utils lintian)
# Making the Debian package: its dependencies are read from the programs.
package_pkgs=(dpkg-dev file)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  test) want+=("${test_pkgs[@]}" "${package_pkgs[@]}") ;;
  test-build) want+=("${test_build_pkgs[@]}") ;;
  package) want+=("${package_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
