#!/usr/bin/env bash
# scripts/install-deps --package installs everything debian/control's
# Build-Depends name, and build-essential: the package is built with this
# machine's packages as a user and as root where no clean root can be made,
# and dpkg-checkbuilddeps must then find them all. install-deps runs with
# dpkg-query reporting every package missing, and stand-ins for dpkg,
# apt-get and sudo that only write down what they were asked; nothing is
# installed.
#   install_deps_test.sh SOURCE_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/fire-install-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/dpkg" <<'STUB'
#!/bin/sh
exit 0
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$INSTALL_DEPS_LOG"
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
chmod +x "$work/bin/"*
INSTALL_DEPS_LOG=$work/apt.log PATH=$work/bin:$PATH "$source/scripts/install-deps" --package 2>"$work/stderr" ||
  { cat "$work/stderr" >&2; echo "install_deps_test: install-deps --package failed" >&2; exit 1; }
installed=$(sed -n 's/^.*install -y -qq --no-install-recommends //p' "$work/apt.log" | tr ' ' '\n')
[ -n "$installed" ] || { echo "install_deps_test: install-deps --package asked apt-get to install nothing" >&2; exit 1; }

# Build-Depends' package names, without versions, architectures or
# profiles; debhelper-compat is debhelper's.
needed=$(sed -n '/^Build-Depends:/,/^[^ ]/{s/^Build-Depends://;/^[^ ]/d;p}' "$source/debian/control" |
  tr ',' '\n' | sed -e 's/[[(<].*//' -e 's/:.*//' -e 's/[[:space:]]//g' -e '/^$/d' -e 's/^debhelper-compat$/debhelper/')
[ -n "$needed" ] || { echo "install_deps_test: no Build-Depends found in debian/control" >&2; exit 1; }
status=0
for p in $needed build-essential; do
  grep -qx -- "$p" <<<"$installed" || { echo "install_deps_test: install-deps --package does not install $p" >&2; status=1; }
done
[ $status -eq 0 ] && echo "install_deps_test: install-deps --package installs" $needed build-essential
exit $status
