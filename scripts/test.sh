#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests (also under LANG=C), then a short fuzzing
# run of the log parser with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd build && LANG=C LC_ALL=C ctest --output-on-failure -j"$(nproc)")
scripts/fuzz.sh "${NORVALO_FUZZ_SECONDS:-60}"
