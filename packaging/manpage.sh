#!/usr/bin/env bash
# Makes a program's manual page from its own --help and --version with help2man, so that the page
# cannot drift from the program:
#
#   packaging/manpage.sh PROGRAM NAME INCLUDE OUT.gz [COMMAND...]
#
# INCLUDE is help2man's include file (the sections --help has no room for); each COMMAND's own
# "PROGRAM COMMAND --help" is added as a section of its own under COMMANDS. The page is compressed
# with gzip -9n, as Debian installs manual pages.
set -euo pipefail
program=$1 name=$2 include=$3 out=$4
shift 4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Plain text as roff: backslashes kept, a line starting with a dot or a quote not read as a request.
roff_text() {
  sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"
}

cp "$include" "$work/include.h2m"
if [ $# -gt 0 ]; then
  {
    echo "[COMMANDS]"
    for command in "$@"; do
      echo ".SS $command"
      echo ".nf"
      "$program" "$command" --help | roff_text
      echo ".fi"
    done
  } >> "$work/include.h2m"
fi

# The environment of the build does not reach the page: the program answers --help the same always.
env -i PATH=/usr/bin:/bin LANG=C LC_ALL=C HOME="$work" \
  help2man --no-info --no-discard-stderr --name="$name" --include="$work/include.h2m" \
  --output="$work/page.1" "$program"
gzip -9n -c "$work/page.1" > "$out"
