#!/usr/bin/env bash
# The Debian package as a user meets it: on a clean Debian 12 root made with
# debootstrap (minbase, from this machine's apt mirror), `apt install
# ./PACKAGE.deb` pulls in what its Depends name; the programs then run from
# /usr/bin (fire-render --version, their manuals, Fire in a window on an
# Xvfb display, ended by a double-click) and fire-saver from
# /usr/libexec/xscreensaver (on the root window, ended by SIGTERM), and `apt remove --purge` plus
# autoremove leave the root as it was.
#   tests/package/deb_install_test.sh PACKAGE.deb
# Needs root (debootstrap, chroot) and the network. Everything happens in a
# temporary directory: the root's processes run in their own mount and PID
# namespaces (unshare), with their own /proc; its /dev holds debootstrap's own
# device nodes, and the only thing shared with this machine is Xvfb's socket
# directory, bound read-only.
set -euo pipefail

[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap and chroot)" >&2; exit 2; }
deb=$(realpath "$1")
package=$(dpkg-deb --field "$deb" Package)
started=$SECONDS
# The root's processes need mount and PID namespaces of their own, which a
# chroot whose root is no mount point, or a container, may not give: then
# the test is skipped (exit status 77), saying why.
if ! refused=$(unshare --mount --pid --fork --kill-child true 2>&1); then
  echo "deb_install_test: skipped: no private mount namespace here: $refused" >&2
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fire-deb-test.XXXXXX")
root=$work/root
xvfb=""
program=""
cleanup() {
  for pid in $program $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # The mounts lived in the namespaces, which are gone with their processes.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

step() { echo "deb_install_test: $* ($((SECONDS - started)) s)"; }
fail() { echo "deb_install_test: FAILED: $*" >&2; exit 1; }

. "$(dirname "$0")/debian_root.sh"

step "debootstrap bookworm (minbase) from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap"; }
cp "$deb" "$root/tmp/"
mkdir -p "$root/tmp/.X11-unix"

# Runs a command inside the root, with a clean environment.
in_root() {
  unshare --mount --pid --fork --kill-child --mount-proc="$root/proc" \
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# Every path in the root but the package manager's own state and caches.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./var/cache \
    -o -path ./var/log -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./etc/ld.so.cache \) -prune \
    -o -print | LC_ALL=C sort)
}

step "apt-get update, man-db for the check of the manual"
quiet() { "$@" >"$work/command.log" 2>&1 || { tail -n 30 "$work/command.log" >&2; fail "$*"; }; }
quiet in_root apt-get update
quiet in_root apt-get install -y --no-install-recommends man-db
snapshot >"$work/before"

step "apt install ./$(basename "$deb")"
quiet in_root sh -c "cd /tmp && apt install -y --no-install-recommends ./$(basename "$deb")"
in_root dpkg-query -L "$package" >"$work/files"
for file in /usr/bin/Fire /usr/bin/Emberlux_ /usr/share/applications/Fire.desktop \
            /usr/share/applications/Emberlux_.desktop /usr/share/doc/$package/copyright \
            /usr/libexec/xscreensaver/fire-saver /usr/share/xscreensaver/config/fire-saver.xml; do
  grep -qx "$file" "$work/files" || fail "$file is not in the package"
done
step "man Fire, man Emberlux_"
for page in Fire Emberlux_; do
  manual=$(in_root env MANPAGER=cat MANWIDTH=80 man "$page" 2>&1) || fail "man $page: $manual"
  grep -q "^NAME" <<<"$manual" && grep -q "$page" <<<"$manual" || fail "man $page does not show its manual"
done

if grep -qx /usr/bin/fire-render "$work/files"; then
  step "fire-render --version, man fire-render"
  version=$(in_root fire-render --version) || fail "fire-render --version"
  [ -n "$version" ] || fail "fire-render --version printed nothing"
  echo "  $version"
  manual=$(in_root env MANPAGER=cat MANWIDTH=80 man fire-render 2>&1) || fail "man fire-render: $manual"
  grep -q "fire-render" <<<"$manual" || fail "man fire-render does not show its manual"
else
  step "NOTE: this package has no fire-render (its install rules are not in this tree), not checked"
fi

step "Fire from /usr/bin under Xvfb"
# Both end with this script, even when it is killed (--pdeathsig).
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(cat "$work/display")"
setpriv --pdeathsig TERM unshare --mount --pid --fork --kill-child --mount-proc="$root/proc" sh -c '
  mount --bind -o ro /tmp/.X11-unix "$1/tmp/.X11-unix" &&
  exec chroot "$1" /usr/bin/env -i PATH=/usr/bin:/bin DISPLAY="$2" /usr/bin/Fire' sh "$root" "$display" \
  >"$work/fire.log" 2>&1 &
program=$!
# Its window shows a frame time as its caption once it draws.
window=""
deadline=$((SECONDS + 30))
while [ $SECONDS -lt $deadline ]; do
  kill -0 "$program" 2>/dev/null || { cat "$work/fire.log" >&2; fail "Fire ended on its own"; }
  for id in $(DISPLAY=$display xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [[ "$(DISPLAY=$display xdotool getwindowname "$id" 2>/dev/null)" =~ ^[0-9]+$ ]] && window=$id
  done
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { cat "$work/fire.log" >&2; fail "no Fire window showing frame times within 30 s"; }
step "its window shows frame times ('$(DISPLAY=$display xdotool getwindowname "$window")' ms); double-click"
DISPLAY=$display xdotool mousemove --window "$window" 100 100 click --repeat 2 --delay 80 1
deadline=$((SECONDS + 15))
while kill -0 "$program" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "Fire did not end on a double-click"
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || { cat "$work/fire.log" >&2; fail "Fire exited with status $status"; }

step "fire-saver from /usr/libexec/xscreensaver on the root window, ended by SIGTERM"
# Inside the root: still running after a second, then SIGTERM, as xscreensaver
# stops it; the shell's status is the saver's (90: it had ended by itself).
status=0
unshare --mount --pid --fork --kill-child --mount-proc="$root/proc" sh -c '
  mount --bind -o ro /tmp/.X11-unix "$1/tmp/.X11-unix" &&
  exec chroot "$1" /usr/bin/env -i PATH=/usr/bin:/bin DISPLAY="$2" /bin/sh -c "
    /usr/libexec/xscreensaver/fire-saver --root & saver=\$!
    sleep 1
    kill -0 \$saver || exit 90
    kill -TERM \$saver
    wait \$saver"' sh "$root" "$display" >"$work/saver.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/saver.log" >&2; fail "fire-saver exited with status $status"; }

step "apt remove --purge $package, autoremove"
quiet in_root apt-get remove --purge -y "$package"
quiet in_root apt-get autoremove --purge -y
while read -r file; do
  if [ -e "$root$file" ] && ! [ -d "$root$file" ]; then fail "$file is left behind"; fi
done <"$work/files"
snapshot >"$work/after"
if ! diff -u "$work/before" "$work/after" >"$work/difference"; then
  cat "$work/difference" >&2
  fail "the root differs from before the install"
fi
step "passed: installed, ran and removed without a trace"
