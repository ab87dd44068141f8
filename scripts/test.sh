#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests (under LANG=C), the command line built
# without the desktop layer (no Qt, no X11) with its tests, the comparison of the
# parser with an independent reading of the log rules on generated and hand-made logs, the same for
# the team play standings over many rule sets, then a
# short fuzzing run of the log parser with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd build && LANG=C LC_ALL=C ctest --output-on-failure -j"$(nproc)")
scripts/test-without-desktop.sh
tests/reference/compare.sh build "${NORVALO_REFERENCE_SEEDS:-2}" "${NORVALO_REFERENCE_MUTANTS:-30}"
tests/reference/compare_standings.sh build "${NORVALO_STANDINGS_SEEDS:-4}"
scripts/fuzz.sh "${NORVALO_FUZZ_SECONDS:-60}"
