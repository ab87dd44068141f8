#!/usr/bin/env bash
# Cross-checks norvalo-cli's log parser against the independent Python reference.
#
# usage: tests/reference/compare.sh [BUILD_DIR] [SEEDS] [MUTANTS]
#   BUILD_DIR  build folder holding bin/norvalo-cli and tools/loggen/norvalo-loggen
#              (default build/ of this checkout); nothing is built here
#   SEEDS      number of generator seeds per option set (default 12)
#   MUTANTS    number of damaged copies of small generated logs (default 150)
#
# Generates logs with norvalo-loggen (plain, --faults, --lf, --unterminated, --open,
# --no-markers, larger sizes), damaged copies of small ones (mutate_log.py), and the
# hand-made cases of make_edge_logs.py; parses each in strict and lenient mode with both
# parsers and prints the first differing JSON path, the log file and its line for each
# difference. Set KEEP=1 to keep the logs and the differing outputs. Exit status 1 when
# any log differs.
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build}"
seeds="${2:-12}"
mutants="${3:-150}"
cli="$build/bin/norvalo-cli"
loggen="$build/tools/loggen/norvalo-loggen"
python="${PYTHON:-python3}"

for tool in "$cli" "$loggen"; do
    if [ ! -x "$tool" ]; then
        echo "missing $tool: build the project first" >&2
        exit 2
    fi
done
if ! "$python" -c 'import sys; sys.exit(sys.version_info < (3, 11))'; then
    echo "Python 3.11 or later is needed (possessive quantifiers)" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/norvalo-refcmp.XXXXXX")"
keep="${KEEP:-0}"
cleanup() { [ "$keep" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT

logs="$work/logs"
mkdir -p "$logs"

# Generated logs: every option set over a range of seeds.
option_sets=(
    ""
    "--faults"
    "--lf"
    "--unterminated"
    "--open"
    "--no-markers"
    "--faults --lf --unterminated"
    "--faults --open --no-markers"
    "--sessions 1"
    "--sessions 8 --faults"
)
set_no=0
for opts in "${option_sets[@]}"; do
    set_no=$((set_no + 1))
    for seed in $(seq 1 "$seeds"); do
        # shellcheck disable=SC2086
        "$loggen" --seed "$seed" $opts "$logs/gen_${set_no}_s${seed}.log" >/dev/null \
            || { echo "norvalo-loggen failed: --seed $seed $opts" >&2; exit 2; }
    done
done
# A few large logs so that lines cross the reader's buffer boundaries.
for seed in 101 102 103; do
    "$loggen" --seed "$seed" --size 400K --faults "$logs/big_s${seed}.log" >/dev/null || exit 2
done
"$loggen" --seed 104 --size 300K --lf "$logs/big_lf_s104.log" >/dev/null || exit 2

# A log with a finished network competition appended to it.
"$loggen" --seed 7 --open "$logs/appended.log" >/dev/null || exit 2
"$loggen" --seed 8 --append-competition "$logs/appended.log" >/dev/null || exit 2

# Damaged copies of small logs: out-of-order lines reach both parsers' error paths.
bases=()
base_opts=("--sessions 1" "--sessions 1 --lf" "--sessions 2 --faults" "--sessions 1 --open --unterminated"
           "--sessions 2 --no-markers")
for i in "${!base_opts[@]}"; do
    # shellcheck disable=SC2086
    "$loggen" --seed $((200 + i)) ${base_opts[$i]} "$work/base_$i.log" >/dev/null || exit 2
    bases+=("$work/base_$i.log")
done
for n in $(seq 1 "$mutants"); do
    base="${bases[$((n % ${#bases[@]}))]}"
    "$python" "$here/mutate_log.py" "$base" "$logs/mut_$n.log" "$n" $((n % 20 + 3)) || exit 2
done

# Hand-made corner cases.
"$python" "$here/make_edge_logs.py" "$logs" || exit 2

total=0
differing=0
for log in "$logs"/*.log "$work/missing.log"; do
    for mode in strict safe; do
        flag=""
        [ "$mode" = safe ] && flag="--safe"
        total=$((total + 1))
        "$cli" parse $flag --json "$log" >"$work/cli.json" 2>"$work/cli.err"
        "$python" "$here/reference_parser.py" $flag "$log" >"$work/ref.json" 2>"$work/ref.err"
        if [ -s "$work/ref.err" ]; then
            echo "REFERENCE FAILED on $log ($mode):" && cat "$work/ref.err"
            differing=$((differing + 1))
            continue
        fi
        if ! out="$("$python" "$here/compare_json.py" "$log" "$work/cli.json" "$work/ref.json")"; then
            differing=$((differing + 1))
            echo "[$mode] $out"
            if [ "$keep" = 1 ]; then
                cp "$work/cli.json" "$work/$(basename "$log" .log).$mode.cli.json"
                cp "$work/ref.json" "$work/$(basename "$log" .log).$mode.ref.json"
            fi
        fi
    done
done

echo "compared $total parses: $differing differ"
[ "$keep" = 1 ] && echo "kept $work"
[ "$differing" -eq 0 ]
