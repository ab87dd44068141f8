#!/usr/bin/env bash
# The Debian packages as a user gets them: made by scripts/package.sh from the build in ./build
# (nothing is built again when it is up to date), unpacked with dpkg -x into a temporary folder and
# run from there under a clean HOME and LANG=C; the installed desktop entry, metadata, manual pages
# and completion checked; then the same tree moved to another folder and run again.
#
#   tests/packaging/package_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD

fail() {
  echo "package test: $*" >&2
  exit 1
}

scripts/package.sh >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[ -n "$version" ] || fail "no project version in build/CMakeCache.txt"
cli_deb=$(ls build/packages/norvalo-cli_"$version"_*.deb)
desktop_deb=$(ls build/packages/norvalo_"$version"_*.deb)

work=$(mktemp -d)
xvfb=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The packages' metadata: names, version, dependencies found by dpkg-shlibdeps.
dpkg-deb -f "$cli_deb" Depends | grep -q 'libc6' || fail "norvalo-cli's dependencies were not found"
dpkg-deb -f "$cli_deb" Depends | grep -qiE 'qt|libx11|libxcb' && fail "norvalo-cli depends on Qt or X11"
dpkg-deb -f "$desktop_deb" Depends | grep -q "norvalo-cli (= $version)" || fail "norvalo does not depend on norvalo-cli"
dpkg-deb -f "$desktop_deb" Depends | grep -q 'libqt6widgets6' || fail "norvalo's Qt dependency was not found"

root=$work/tree
dpkg -x "$cli_deb" "$root"
dpkg -x "$desktop_deb" "$root"
loggen=$source/build/tools/loggen/norvalo-loggen
"$loggen" --seed 3 --sessions 4 "$work/playlog.txt" >/dev/null

# Runs a program of the tree as a new user: a HOME of its own with no settings, LANG=C.
as_new_user() {
  local home=$1
  shift
  mkdir -p "$home/tmp"
  chmod 700 "$home/tmp"
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/tmp" "$@"
}

check_command_line() {
  local tree=$1 home=$2
  local cli=$tree/usr/bin/norvalo-cli
  [ "$(as_new_user "$home" "$cli" --version)" = "norvalo-cli $version" ] || fail "norvalo-cli --version in $tree"
  [ "$(as_new_user "$home" "$tree/usr/bin/norvalo" --version)" = "norvalo $version" ] || fail "norvalo --version in $tree"

  local shown
  shown=$(as_new_user "$home" "$cli" settings show) || fail "settings show in $tree"
  grep -qx "file: $home/.config/norvalo/Norvalo.settings" <<<"$shown" || fail "settings not made in the user's folder: $shown"
  cmp -s "$home/.config/norvalo/Norvalo.settings" "$tree/usr/share/norvalo/Norvalo.settings" ||
    fail "the user's settings were not made from the unpacked template"
  grep -q "teamplaycss: $tree/usr/share/norvalo/data/teamlaystyles.css" <<<"$shown" ||
    fail "the style sheet is not the unpacked one: $(grep css <<<"$shown")"
  [ -f "$tree/usr/share/norvalo/data/teamlaystyles.css" ] || fail "no style sheet in $tree"

  local parsed
  parsed=$(as_new_user "$home" "$cli" parse "$work/playlog.txt") || fail "parse in $tree"
  [ -n "$parsed" ] || fail "parse printed nothing"
  as_new_user "$home" "$cli" parse --json "$work/playlog.txt" | python3 -c 'import json,sys; json.load(sys.stdin)' ||
    fail "parse --json is no JSON"
}

check_desktop_program() {
  local tree=$1 home=$2
  if [ -z "$xvfb" ]; then
    exec 5> "$work/display"
    Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
  fi
  local display=":$(head -n 1 "$work/display")"
  mkdir -p "$home/tmp"
  chmod 700 "$home/tmp"
  # Started directly (not through a function, which would run in a subshell of its own), so that
  # the process to end is the program.
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/tmp" DISPLAY="$display" \
    "$tree/usr/bin/norvalo" >"$work/norvalo.out" 2>&1 &
  program=$!
  local window=""
  for _ in $(seq 100); do
    # The X server is this test's own: a visible window of the program's class is its.
    window=$(DISPLAY=$display xdotool search --onlyvisible --class norvalo 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$window" ] || fail "norvalo showed no window from $tree: $(cat "$work/norvalo.out")"
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
  [ -f "$home/.config/norvalo/Norvalo.settings" ] || fail "norvalo made no settings for the new user"
}

# What a run wrote: nothing inside the installed tree.
before=$work/files-before
(cd "$root" && find . | sort) > "$before"
check_command_line "$root" "$work/home1"
check_desktop_program "$root" "$work/home2"
[ "$(cd "$root" && find . | sort)" = "$(cat "$before")" ] || fail "the programs wrote into the installed tree"

# The Qt-free command line.
if ldd "$root/usr/bin/norvalo-cli" | grep -Ei 'libQt|libX11|libxcb|libXtst'; then
  fail "the packaged norvalo-cli loads Qt or X11"
fi

# The desktop entry and the metadata.
desktop-file-validate "$root/usr/share/applications/fi.norvalo.Norvalo.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/fi.norvalo.Norvalo.metainfo.xml" >/dev/null ||
  fail "metainfo: $(appstreamcli validate --no-net "$root/usr/share/metainfo/fi.norvalo.Norvalo.metainfo.xml")"
for icon in scalable/apps/fi.norvalo.Norvalo.svg 48x48/apps/fi.norvalo.Norvalo.png 256x256/apps/fi.norvalo.Norvalo.png; do
  [ -s "$root/usr/share/icons/hicolor/$icon" ] || fail "no icon $icon"
done

# The manual pages render, without warnings, and tell what --help tells.
for page in norvalo norvalo-cli; do
  file=$root/usr/share/man/man1/$page.1.gz
  rendered=$(MANWIDTH=100 man --warnings -l "$file" 2>"$work/man-warnings") || fail "man -l $page"
  [ -s "$work/man-warnings" ] && fail "man -l $page warns: $(cat "$work/man-warnings")"
  grep -q "^NAME" <<<"$rendered" || fail "the page $page has no NAME"
  grep -q -- "--version" <<<"$rendered" || fail "the page $page does not have the program's help"
done
grep -q "set-trusted-certificate" <<<"$(MANWIDTH=100 man -l "$root/usr/share/man/man1/norvalo-cli.1.gz")" ||
  fail "norvalo-cli's page misses the commands' own help"

# The completion offers every command of norvalo-cli --help and every option of each command's help.
completion=$root/usr/share/bash-completion/completions/norvalo-cli
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _norvalo_cli; printf "%s\n" "${COMPREPLY[@]}"' \
    - "$completion" "$@"
}
cli=$root/usr/bin/norvalo-cli
commands=$("$cli" --help | sed -n '/^commands:/,/^$/p' | sed -n 's/^  \([a-z-]*\) .*/\1/p' | sort -u)
[ -n "$commands" ] || fail "no commands in norvalo-cli --help"
offered=$(complete_words norvalo-cli "")
for command in $commands; do
  grep -qx "$command" <<<"$offered" || fail "the completion does not offer the command $command"
  for option in $("$cli" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    case $command in
      settings) words=(norvalo-cli settings show --) ;;
      *) words=(norvalo-cli "$command" --) ;;
    esac
    # settings' own options belong to its sub-commands: --json to show; --help anywhere.
    if [ "$command" = settings ] && [ "$option" = --help ]; then words=(norvalo-cli settings --); fi
    grep -qx -- "$option" <<<"$(complete_words "${words[@]}")" ||
      fail "the completion does not offer $command's option $option"
  done
done

# The same tree moved elsewhere works the same.
moved=$work/elsewhere/norvalo
mkdir -p "$(dirname "$moved")"
mv "$root" "$moved"
check_command_line "$moved" "$work/home3"
check_desktop_program "$moved" "$work/home4"

echo "package test: both packages work unpacked and moved ($cli_deb, $desktop_deb)"
