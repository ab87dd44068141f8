#!/usr/bin/env bash
# Fuzzes the log parser for a while (default 60 s) and the settings file for half as long, with
# AddressSanitizer and UndefinedBehaviorSanitizer. Seeds are generated logs, some with faults, and
# the settings files of the source tree; fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DNORVALO_BUILD_FUZZ=ON -DNORVALO_BUILD_TESTS=OFF -DNORVALO_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_log_parser fuzz_settings norvalo-loggen -j"$(nproc)"

corpus=build-fuzz/corpus
mkdir -p "$corpus"
for seed in 1 2 3 4 5 6; do
  build-fuzz/tools/loggen/norvalo-loggen --seed "$seed" --sessions 1 "$corpus/seed-$seed.txt"
  build-fuzz/tools/loggen/norvalo-loggen --seed "$seed" --sessions 2 --faults --lf --unterminated "$corpus/fault-$seed.txt"
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-fuzz/fuzz/fuzz_log_parser "$corpus" -max_total_time="$seconds" -max_len=16384 -timeout=20 \
  -rss_limit_mb=4096 -artifact_prefix=build-fuzz/ -print_final_stats=1

settings_corpus=build-fuzz/settings-corpus
mkdir -p "$settings_corpus"
cp data/Norvalo.settings tests/app/fixtures/*.settings tests/teamplay/golden/*.xml "$settings_corpus"/
build-fuzz/fuzz/fuzz_settings "$settings_corpus" -max_total_time="$(( (seconds + 1) / 2 ))" -max_len=32768 \
  -timeout=20 -rss_limit_mb=4096 -artifact_prefix=build-fuzz/settings- -print_final_stats=1
