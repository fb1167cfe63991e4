#!/bin/sh
# Makes the Wine prefix that the Windows tests share, once: a later run finds
# it ready and returns at once. Nothing is made while the Windows build has
# no executables (the tests then skip).
#   make_wine_prefix.sh PREFIX WINDOWS_BUILD_DIR
set -eu
if [ $# -ne 2 ]; then
  echo "usage: make_wine_prefix.sh PREFIX WINDOWS_BUILD_DIR" >&2
  exit 2
fi
prefix=$1
ready="$prefix/.fire-tests-ready"
[ -f "$ready" ] && exit 0
if [ ! -f "$2/fire/Fire.exe" ] && [ ! -f "$2/emberlux/Emberlux_.exe" ]; then
  echo "no Windows executables in $2: no Wine prefix made" >&2
  exit 0
fi
command -v wine >/dev/null 2>&1 || { echo "wine is not installed: scripts/install-deps --windows" >&2; exit 1; }

# No Mono, no Gecko, no menu builder; a HOME of its own, removed at the end,
# so nothing is written to the user's, and the wineserver's socket folder
# (which Wine makes in TMPDIR) in it too.
home=$(mktemp -d "${TMPDIR:-/tmp}/fire-wine-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export TMPDIR="$home"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
unset DISPLAY
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
wineboot -u
# wineboot returns before the server has written the registry out.
wineserver -w
touch "$ready"
