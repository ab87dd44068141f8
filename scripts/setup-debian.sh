#!/usr/bin/env bash
# Installs what Norvalo needs on Debian 12. Safe to run again.
#
#   scripts/setup-debian.sh          what building and running need (scripts/run.sh): compilers,
#                                    libraries, Qt, the unit test and benchmark frameworks the
#                                    default build compiles, and the tools the install and the
#                                    packages are made with (help2man, rsvg-convert, dpkg-dev)
#   scripts/setup-debian.sh --test   also the tools only the tests use (scripts/test.sh): an X
#                                    server, FTP/SFTP servers, Chromium and LibreOffice to check the
#                                    results files, clang for the sanitizers and fuzzers, and the
#                                    validators of the installed desktop entry and metadata
set -euo pipefail

build_packages=(
  build-essential cmake ccache pkg-config git
  libboost-regex-dev libboost-thread-dev nlohmann-json3-dev
  libtinyxml2-dev libicu-dev libssl-dev
  libzip-dev zlib1g-dev libcurl4-openssl-dev
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libqt6svg6 libx11-dev libx11-xcb-dev libxcb1-dev libxcb-keysyms1-dev libxtst-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 help2man librsvg2-bin dpkg-dev file x11-utils
)

test_packages=(
  xvfb xauth xdotool
  python3-pyftpdlib python3-openssl python3-paramiko openssh-client openssl libxml2-utils unzip
  chromium libreoffice-calc-nogui
  clang libclang-rt-14-dev
  python3-websockets
  desktop-file-utils appstream man-db
)

packages=("${build_packages[@]}")
case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup-debian.sh [--test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
