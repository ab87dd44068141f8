#!/usr/bin/env bash
# The parser's figures in one command, measured as a user meets them: whole norvalo-cli processes
# on a generated log beside `wc -l` on the same file, then the run-level figures of
# norvalo-parse-bench (continue runs on a large and a small log, the parse run's start-up).
#
# usage: bench/parse-figures.sh [BUILD_DIR] [SIZE] [SEED]
#   BUILD_DIR  a build holding bin/norvalo-cli, tools/loggen/norvalo-loggen and
#              bench/norvalo-parse-bench (default build/ of this checkout)
#   SIZE       log size for norvalo-loggen (default 100M)
#   SEED       generator seed (default 2026, the log norvalo-parse-bench makes)
# Each process runs three times; the best time and the highest peak memory are reported. Beside
# the wall-clock time the processor time (user + system) is given: on a machine shared with other
# work it stays close to what an idle machine's wall clock would show.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
size="${2:-100M}"
seed="${3:-2026}"
cli="$build/bin/norvalo-cli"
loggen="$build/tools/loggen/norvalo-loggen"
bench="$build/bench/norvalo-parse-bench"
for tool in "$cli" "$loggen" "$bench"; do
    [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed for peak memory" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/norvalo-parse-figures.XXXXXX")"
trap 'rm -rf "$work"' EXIT
log="$work/playlog.txt"
"$loggen" --seed "$seed" --size "$size" --open "$log" >/dev/null
bytes=$(stat -c %s "$log")
cat "$log" >/dev/null  # every run below reads the file from the page cache

# best_of_three COMMAND...: prints the wall seconds, processor seconds and peak KiB of the fastest
# of three runs (the highest peak of the three).
best_of_three() {
    local best="" cpu="" peak=0 i
    for i in 1 2 3; do
        /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" \
            || { echo "failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
        read -r seconds user system kib <"$work/time"
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
        local used
        used=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
        if [ -z "$cpu" ] || awk -v a="$used" -v b="$cpu" 'BEGIN { exit !(a < b) }'; then cpu=$used; fi
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    echo "$best $cpu $peak"
}

read -r wc_seconds _ _ < <(best_of_three wc -l "$log")
# /usr/bin/time counts hundredths; a faster wc -l is taken as 0.01 s.
awk -v s="$wc_seconds" 'BEGIN { exit !(s > 0) }' || wc_seconds=0.01
printf "log: %.1f MB, %d lines\nwc -l: %s s\n\n" "$(echo "$bytes / 1048576" | bc -l)" "$(wc -l <"$log")" "$wc_seconds"
printf "%-24s %8s %8s %8s %8s %8s %10s\n" "norvalo-cli parse" "seconds" "MB/s" "x wc -l" "cpu s" "cpu MB/s" "peak/file"
strict_seconds=""
strict_cpu=""
for run in "strict:" "lenient:--safe" "strict --json:--json" "lenient --json:--safe --json"; do
    name="${run%%:*}"
    flags="${run#*:}"
    # shellcheck disable=SC2086
    read -r seconds cpu kib < <(best_of_three "$cli" parse $flags "$log")
    [ "$name" = strict ] && strict_seconds=$seconds && strict_cpu=$cpu
    awk -v n="$name" -v s="$seconds" -v c="$cpu" -v k="$kib" -v b="$bytes" -v w="$wc_seconds" \
        -v st="$strict_seconds" -v sc="$strict_cpu" 'BEGIN {
        extra = (n == "lenient" && st > 0) ? sprintf("   %.2f x strict (cpu %.2f x)", s / st, c / sc) : ""
        printf "%-24s %8.2f %8.1f %8.1f %8.2f %8.1f %10.2f%s\n", n, s, b / 1048576 / s, s / w, c,
               b / 1048576 / c, k * 1024 / b, extra }'
done
"$cli" parse --json "$log" | wc -c | awk '{ printf "JSON document: %.1f MB\n\n", $1 / 1048576 }'

"$bench" --size-mb "$(echo "$bytes / 1048576" | bc)" --seed "$seed" --folder "$work/bench"
