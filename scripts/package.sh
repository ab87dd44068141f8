#!/usr/bin/env bash
# Builds the Debian packages norvalo (the desktop program) and norvalo-cli (the command line,
# without Qt or X11) from the build in ./build, into build/packages/:
#
#   scripts/package.sh            builds what is out of date, makes both packages and, when lintian
#                                 is installed, checks them with it (an error fails the script;
#                                 the README lists the warnings that stay and why)
#
# Install them with: apt install ./build/packages/norvalo-cli_*.deb ./build/packages/norvalo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# An existing build is brought up to date as it was configured (scripts/build.sh would set its
# warnings option again from the environment and so build everything anew).
if [ -f build/CMakeCache.txt ]; then
  cmake --build build -j"$(nproc)"
else
  scripts/build.sh
fi
rm -rf build/packages
(cd build && cpack -G DEB >/dev/null)
ls build/packages/*.deb

if command -v lintian >/dev/null; then
  lintian --fail-on error build/packages/*.deb || {
    echo "lintian found errors in the packages" >&2
    exit 1
  }
fi
