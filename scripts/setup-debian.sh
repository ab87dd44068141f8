#!/usr/bin/env bash
# Installs what Norvalo needs to build and test on Debian 12. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ccache pkg-config git
  libboost-regex-dev libboost-thread-dev nlohmann-json3-dev
  libtinyxml2-dev libicu-dev libssl-dev
  libzip-dev zlib1g-dev libcurl4-openssl-dev
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libqt6svg6 libx11-dev libx11-xcb-dev libxcb1-dev libxcb-keysyms1-dev libxtst-dev
  xvfb xauth xdotool x11-utils
  python3-pyftpdlib python3-openssl python3-paramiko openssh-client openssl libxml2-utils unzip
  chromium libreoffice-calc-nogui
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3 python3-websockets
)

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
