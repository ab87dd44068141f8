#!/usr/bin/env bash
# Builds Norvalo and reads the demonstration game log with the command-line program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
log="${1:-build/samples/playlog.txt}"
if [ ! -f "$log" ]; then
  mkdir -p "$(dirname "$log")"
  build/tools/loggen/norvalo-loggen --seed 7 --sessions 5 "$log"
fi
build/bin/norvalo-cli parse "$log"
echo
build/bin/norvalo-cli settings show
