#!/usr/bin/env bash
# The unit tests under the sanitizers, each build in a folder of its own, built with clang:
# - build-asan/: every unit test program with AddressSanitizer (leaks included) and
#   UndefinedBehaviorSanitizer; any finding fails its test;
# - build-tsan/: the threaded parts (the event channel, the parse worker and its reading thread,
#   the log tracker's poll thread, the FTP worker, the team play run over them and the live page's
#   server) with ThreadSanitizer. Boost.Regex and Boost.Thread come uninstrumented from Debian;
#   tests/sanitizers/tsan.supp says what that hides.
# Usage: scripts/sanitize.sh [asan|tsan|all] (default all). Prints each part's time.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
jobs="$(nproc)"
supp="$PWD/tests/sanitizers"

# Warnings of clang are shown but do not fail these builds (NORVALO_SANITIZE_WERROR=ON makes them
# errors too); the gcc build of scripts/test.sh is the one CI holds to warnings as errors.
configure() {  # folder, sanitizers
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DNORVALO_SANITIZE="$2" -DNORVALO_BUILD_BENCH=OFF -DNORVALO_BUILD_DESKTOP=OFF \
    -DNORVALO_WARNINGS_AS_ERRORS="${NORVALO_SANITIZE_WERROR:-OFF}" >/dev/null
}

if [[ "$which" == asan || "$which" == all ]]; then
  start=$SECONDS
  configure build-asan address,undefined
  cmake --build build-asan -j"$jobs"
  built=$SECONDS
  (cd build-asan &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LANG=C LC_ALL=C ctest --output-on-failure -j"$jobs" -E '^layers$')
  echo "AddressSanitizer+UndefinedBehaviorSanitizer: build $((built - start)) s, tests $((SECONDS - built)) s"
fi

if [[ "$which" == tsan || "$which" == all ]]; then
  start=$SECONDS
  configure build-tsan thread
  cmake --build build-tsan -j"$jobs" --target platform_test log_reader_test log_parser_test watch_test publish_test teamplay_test serve_test
  built=$SECONDS
  (cd build-tsan &&
    TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1" \
    LANG=C LC_ALL=C ctest --output-on-failure -j"$jobs" \
      -R '^(platform_test\.QueuedEventChannel|log_reader_test\.LogFileReadAhead|log_parser_test\.(ParseRun|ContinueAfterStrict|Continue|Seeds/GeneratedLog\.ReadingAhead)|watch_test\.|publish_test\.FtpUpload|teamplay_test\.(TeamPlayRun|StartFromEntry|TeamPlayScreenShot)|serve_test\.)')
  echo "ThreadSanitizer: build $((built - start)) s, tests $((SECONDS - built)) s"
fi
