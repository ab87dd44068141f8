#!/usr/bin/env bash
# Checks that norvalo-cli built without the desktop layer (-DNORVALO_BUILD_DESKTOP=OFF: no Qt, no
# X11) loads neither.
#
#   scripts/test-without-desktop.sh            builds such a norvalo-cli in build-nodesktop/, checks
#                                              it and runs the command line's tests against it
#   scripts/test-without-desktop.sh BUILD_DIR  only checks the norvalo-cli of a build made so
#                                              already (scripts/sanitize.sh's build-asan/, whose
#                                              tests have run there)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-}"
if [ -z "$build" ]; then
  build=build-nodesktop
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALO_BUILD_DESKTOP=OFF \
    -DNORVALO_BUILD_BENCH=OFF -DNORVALO_WARNINGS_AS_ERRORS="${NORVALO_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
  cmake --build "$build" --target norvalo-cli cli_test -j"$(nproc)"
  run_tests=1
fi

if grep -q '^NORVALO_BUILD_DESKTOP:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "$build is built with the desktop layer" >&2
  exit 1
fi
if ldd "$build/bin/norvalo-cli" | grep -Ei 'libQt|libX11|libxcb|libXtst'; then
  echo "norvalo-cli built without the desktop layer still loads the libraries above" >&2
  exit 1
fi
echo "norvalo-cli of $build loads neither Qt nor X11"
if [ -n "${run_tests:-}" ]; then
  (cd "$build" && LANG=C LC_ALL=C ctest -R '^cli_test\.' --output-on-failure -j"$(nproc)")
fi
