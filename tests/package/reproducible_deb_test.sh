#!/usr/bin/env bash
# The Debian package is reproducible: a second build of the same sources, in
# another directory (a copy of the source tree at a path of another length),
# gives a byte-identical .deb.
#   tests/package/reproducible_deb_test.sh PACKAGE.deb SOURCE_DIR [JOBS]
# PACKAGE.deb was made from SOURCE_DIR with the package preset; both builds
# take SOURCE_DATE_EPOCH from the environment or else from the last commit.
set -euo pipefail
[ $# -ge 2 ] && [ -f "$1" ] && [ -d "$2" ] || { echo "usage: $0 PACKAGE.deb SOURCE_DIR [JOBS]" >&2; exit 2; }
deb=$(realpath "$1")
source=$(realpath "$2")
jobs=${3:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/fire-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || {
    echo "reproducible_deb_test: $source is not a git checkout: make both builds with SOURCE_DATE_EPOCH set" >&2
    exit 2
  }
  export SOURCE_DATE_EPOCH
fi

# The tracked and the new, not ignored files: what the first build was made from.
copy=$work/another/place/for/the/sources
mkdir -p "$copy"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 -I{} sh -c '[ -e "$1" ] && printf "%s\0" "$1"' sh {} | tar --null -T - -cf -) | tar -xf - -C "$copy"

(cd "$copy" && cmake --preset package >"$work/build.log" 2>&1 && cmake --build --preset package -j "$jobs" >>"$work/build.log" 2>&1 &&
  cpack --preset package >>"$work/build.log" 2>&1) || { tail -n 30 "$work/build.log" >&2; echo "the second build failed" >&2; exit 1; }
second=$(ls "$copy"/build/package/*.deb)
first_sum=$(sha256sum <"$deb" | cut -d' ' -f1)
second_sum=$(sha256sum <"$second" | cut -d' ' -f1)
echo "reproducible_deb_test: $(basename "$deb"): $first_sum ($source)"
echo "reproducible_deb_test: $(basename "$second"): $second_sum ($copy)"
if [ "$first_sum" != "$second_sum" ]; then
  echo "reproducible_deb_test: FAILED: the two packages differ" >&2
  if command -v diffoscope >/dev/null 2>&1; then diffoscope "$deb" "$second" >&2 || true; fi
  # Which members and files differ, without diffoscope.
  n=0
  for d in "$deb" "$second"; do
    mkdir -p "$work/x$((++n))" && (cd "$work/x$n" && ar x "$d" && mkdir data control && tar -xf data.tar.* -C data && tar -xf control.tar.* -C control &&
      tar -tvf data.tar.* >data.list)
  done
  diff -r "$work/x1" "$work/x2" >&2 || true
  exit 1
fi
echo "reproducible_deb_test: passed: byte-identical"
