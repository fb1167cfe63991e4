#!/usr/bin/env bash
# The Debian package as a Debian maintainer checks it: lintian (every tag,
# pedantic ones too) reports no error and no warning, and every ELF file in
# it, wherever it is installed, passes hardening-check: PIE, stack protector,
# fortified functions, RELRO and immediate binding. (Debian 12's
# dpkg-buildflags does not turn on control-flow protection, so that check is
# left out.)
#   tests/package/deb_lint_test.sh PACKAGE.deb
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$(realpath "$1")
for tool in lintian hardening-check; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "deb_lint_test: $tool is missing (scripts/install-deps --package)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/fire-deb-lint.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

# Every tag is shown; errors and warnings fail.
# (Its temporary files go to the work folder: lintian leaves some behind.)
TMPDIR=$work lintian --info --display-info --display-experimental --pedantic --fail-on error,warning "$deb" \
  >"$work/lintian" 2>&1 || status=1
grep -v '^running with root privileges' "$work/lintian" || true
[ $status -eq 0 ] && echo "deb_lint_test: lintian --pedantic: no errors, no warnings ($(grep -c '^[IPX]: ' "$work/lintian" || true) other tags)"

dpkg-deb --extract "$deb" "$work/root"
elves=()
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] && elves+=("$file")
done < <(find "$work/root" -type f -print0 | LC_ALL=C sort -z)
if [ ${#elves[@]} -eq 0 ]; then
  echo "deb_lint_test: FAILED: no executables in the package" >&2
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
