#!/usr/bin/env bash
# The Debian packages as a Debian maintainer checks them: lintian (every
# tag, pedantic ones too) reports no error and no warning on any of them (the
# .dsc, the .changes and every .deb), and every executable in the .deb files,
# wherever it is installed, passes hardening-check: PIE, stack protector,
# fortified functions, RELRO and immediate binding. (Debian 12's
# dpkg-buildflags does not turn on control-flow protection, so that check is
# left out; the detached debugging symbols of a -dbgsym package are no
# executables.)
#   tests/package/deb_lint_test.sh FILE.dsc|FILE.changes|FILE.deb...
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 FILE.dsc|FILE.changes|FILE.deb..." >&2; exit 2; }
files=()
for file in "$@"; do
  [ -f "$file" ] || { echo "deb_lint_test: no such file: $file" >&2; exit 2; }
  files+=("$(realpath "$file")")
done
for tool in lintian hardening-check; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "deb_lint_test: $tool is missing (scripts/install-deps --package)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/fire-deb-lint.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

# Every tag is shown; errors and warnings fail.
# (Its temporary files go to the work folder: lintian leaves some behind.)
for file in "${files[@]}"; do
  TMPDIR=$work lintian --info --display-info --display-experimental --pedantic --fail-on error,warning "$file" \
    >"$work/lintian" 2>&1 || status=1
  grep -v '^running with root privileges' "$work/lintian" || true
  echo "deb_lint_test: lintian --pedantic $(basename "$file"): $(grep -c '^[EW]: ' "$work/lintian" || true) errors and" \
    "warnings, $(grep -c '^[IPX]: ' "$work/lintian" || true) other tags"
done

elves=()
for file in "${files[@]}"; do
  case "$file" in *.deb) ;; *) continue ;; esac
  root=$work/root/$(basename "$file")
  mkdir -p "$root"
  dpkg-deb --extract "$file" "$root"
  # What the package tells lintian to overlook (each line says why above it).
  for overrides in "$root"/usr/share/lintian/overrides/*; do
    [ -f "$overrides" ] && grep -v '^#' "$overrides" | sed "s|^|deb_lint_test: $(basename "$file") overrides |"
  done
  while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] && elves+=("$file")
  done < <(find "$root" -path "$root/usr/lib/debug" -prune -o -type f -print0 | LC_ALL=C sort -z)
done
if [ ${#elves[@]} -eq 0 ]; then
  echo "deb_lint_test: FAILED: no executables in the packages" >&2
  status=1
elif hardening-check --nocfprotection "${elves[@]}" >"$work/hardening" 2>&1; then
  sed "s|$work/root||" "$work/hardening"
  echo "deb_lint_test: hardening-check: ${#elves[@]} executables pass"
else
  sed "s|$work/root||" "$work/hardening" >&2
  echo "deb_lint_test: FAILED: hardening-check" >&2
  status=1
fi
[ $status -eq 0 ] && echo "deb_lint_test: passed"
exit $status
