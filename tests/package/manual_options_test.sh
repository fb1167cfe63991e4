#!/usr/bin/env bash
# A manual page and its program agree: the long options that the page's
# OPTIONS section lists (the tags of its .TP entries) are exactly those that
# `PROGRAM --help` lists, run with no display (DISPLAY and WAYLAND_DISPLAY
# unset) and nothing on standard input; --help exits with status 0, and
# `PROGRAM --version` prints "NAME VERSION", the version the page's title
# names too.
#   manual_options_test.sh PAGE PROGRAM NAME VERSION
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 PAGE PROGRAM NAME VERSION" >&2; exit 2; }
page=$1 program=$(realpath "$2") name=$3 version=$4
status=0
fail() { echo "manual_options_test: $name: $*" >&2; status=1; }
[ -f "$page" ] || { echo "manual_options_test: $name: no manual page $page" >&2; exit 1; }

# The page's options: the tag line after each .TP in OPTIONS (up to the
# next .SH; its .SS subsections are part of it), roff's \- read as -.
documented=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | sed 's/\\-/-/g' |
  awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' |
  grep -o -- '--[a-z][a-z0-9-]*' | LC_ALL=C sort -u || true)
[ -n "$documented" ] || fail "$page lists no options in OPTIONS"

help_status=0
help=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$program" --help </dev/null 2>&1) || help_status=$?
[ "$help_status" -eq 0 ] || fail "--help exited with status $help_status without a display: $(head -n 3 <<<"$help")"
# The options --help lists: its lines that start with an option.
listed=$(grep -E -- '^[[:space:]]+-' <<<"$help" | grep -o -- '--[a-z][a-z0-9-]*' | LC_ALL=C sort -u || true)
if [ "$documented" != "$listed" ]; then
  fail "the manual page and --help list different options (< $page, > --help):"
  diff <(echo "$documented") <(echo "$listed") >&2 || true
fi

printed=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$program" --version </dev/null 2>&1) || true
[ "$printed" = "$name $version" ] || fail "--version printed '$printed', not '$name $version'"
title=$(sed -n 's/^\.TH [^ ]* [0-9] [^ ]* "\([^"]*\)".*/\1/p' "$page")
[ "$title" = "Fire $version" ] || fail "$page's title names '$title', not 'Fire $version'"
[ $status -eq 0 ] && echo "manual_options_test: $name: $(echo $documented)"
exit $status
