#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests (under LANG=C); the Debian packages made
# from that build, unpacked and run (tests/packaging/package_test.sh); the core, the command line
# and their tests built again with clang without the desktop layer and run under AddressSanitizer
# and UndefinedBehaviorSanitizer, the threaded parts under ThreadSanitizer (scripts/sanitize.sh),
# that norvalo-cli loading neither Qt nor X11; the comparison of the
# parser with an independent reading of the log rules on generated and hand-made logs, the same for
# the team play standings over many rule sets, then a
# short fuzzing run of the log parser with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd build && LANG=C LC_ALL=C ctest --output-on-failure -j"$(nproc)")
# The Debian packages made from that build, unpacked and run as a new user would, then moved.
tests/packaging/package_test.sh
scripts/sanitize.sh "${NORVALO_SANITIZERS:-all}"
# The sanitizers' build is made without the desktop layer: its norvalo-cli must load neither Qt nor X11.
if [ -d build-asan ]; then scripts/test-without-desktop.sh build-asan; else scripts/test-without-desktop.sh; fi
tests/reference/compare.sh build "${NORVALO_REFERENCE_SEEDS:-2}" "${NORVALO_REFERENCE_MUTANTS:-30}"
tests/reference/compare_standings.sh build "${NORVALO_STANDINGS_SEEDS:-4}"
scripts/fuzz.sh "${NORVALO_FUZZ_SECONDS:-60}"
