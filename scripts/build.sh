#!/usr/bin/env bash
# Configures and builds Norvalo in ./build (incremental; ccache is used when present).
set -euo pipefail
cd "$(dirname "$0")/.."
# NORVALO_WARNINGS_AS_ERRORS=ON in the environment (as CI sets it) fails the build on any warning.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNORVALO_WARNINGS_AS_ERRORS="${NORVALO_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
