#!/usr/bin/env bash
# Builds norvalo-cli without the desktop layer (-DNORVALO_BUILD_DESKTOP=OFF: no Qt, no X11) in
# build-nodesktop/, checks that the program loads neither, and runs the command line's tests
# against that build (its screenshot command then says that the build has no screen capture).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-nodesktop -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALO_BUILD_DESKTOP=OFF \
  -DNORVALO_BUILD_BENCH=OFF -DNORVALO_WARNINGS_AS_ERRORS="${NORVALO_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build-nodesktop --target norvalo-cli cli_test -j"$(nproc)"

if ldd build-nodesktop/bin/norvalo-cli | grep -Ei 'libQt|libX11|libxcb|libXtst'; then
  echo "norvalo-cli built without the desktop layer still loads the libraries above" >&2
  exit 1
fi
(cd build-nodesktop && LANG=C LC_ALL=C ctest -R '^cli_test\.' --output-on-failure -j"$(nproc)")
