#!/usr/bin/env bash
# Cross-checks norvalo-cli's team play standings against the independent Python reference.
#
# usage: tests/reference/compare_standings.sh [BUILD_DIR] [SEEDS] [RULES]
#   BUILD_DIR  build folder holding bin/norvalo-cli (and the settings beside it) and
#              tools/loggen/norvalo-loggen (default build/ of this checkout); nothing is built here
#   SEEDS      number of generator seeds, three logs each (default 2, well under two minutes)
#   RULES      rule sets counted per log (default 40)
#
# Every log is parsed once by norvalo-cli and counted under every rule set by both
# norvalo-cli standings and reference_standings.py; the JSON documents must be equal.
# Set KEEP=1 to keep the logs and settings; they are kept anyway when something differs.
# Exit status 1 when any count differs, 2 when the tools are missing.
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build}"
seeds="${2:-2}"
rules="${3:-40}"
cli="$build/bin/norvalo-cli"
loggen="$build/tools/loggen/norvalo-loggen"
python="${PYTHON:-python3}"

for tool in "$cli" "$loggen"; do
    if [ ! -x "$tool" ]; then
        echo "missing $tool: build the project first" >&2
        exit 2
    fi
done
if [ ! -f "$build/bin/Norvalo.settings" ]; then
    echo "missing $build/bin/Norvalo.settings" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/norvalo-standings.XXXXXX")"
"$python" "$here/compare_standings.py" --cli "$cli" --loggen "$loggen" --work "$work" \
    --seeds "$seeds" --rules "$rules"
status=$?
if [ "${KEEP:-0}" = 1 ] || [ "$status" != 0 ]; then
    echo "logs and settings kept in $work"
else
    rm -rf "$work"
fi
exit "$status"
