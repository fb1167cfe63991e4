#!/usr/bin/env bash
# fire-saver(6) as `man` shows it from an install: `cmake --install` of the
# build into a temporary prefix, then `man 6 fire-saver` with that prefix's
# manuals, formatted without a warning from man or groff.
#   saver_manual_test.sh BUILD_DIR
set -euo pipefail
build=$1
command -v man >/dev/null || { echo "skipped: man is not installed (scripts/install-deps --tests)"; exit 77; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
page=$prefix/share/man/man6/fire-saver.6.gz
[ -f "$page" ] || { echo "the install has no $page" >&2; exit 1; }
shown=$(MANPATH="$prefix/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -P cat 6 fire-saver 2>"$prefix/warnings")
if [ -s "$prefix/warnings" ]; then
  echo "man warns about fire-saver(6):" >&2
  cat "$prefix/warnings" >&2
  exit 1
fi
for wanted in 'FIRE-SAVER(6)' 'fire-saver - a fire burning across the screen, for xscreensaver' \
  'programs: "Fire" fire-saver --root' 'XSCREENSAVER_WINDOW'; do
  grep -qF -- "$wanted" <<<"$shown" || { echo "man 6 fire-saver does not show '$wanted':" >&2; echo "$shown" >&2; exit 1; }
done
echo "man 6 fire-saver shows the installed page"
