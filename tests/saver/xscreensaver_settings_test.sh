#!/usr/bin/env bash
# fire-saver's settings as xscreensaver's own settings program shows them:
# Debian's xscreensaver-settings on Xvfb, with fire-saver.xml in the folder
# it reads (bound over /usr/share/xscreensaver/config in a mount namespace of
# the test's own, so the machine's folder is never touched), driven through
# its accessibility tree by xscreensaver_settings_driver.py. Under root the
# program runs as the unprivileged account fire-tests, as xscreensaver's
# programs want; otherwise as the test's own user, in user namespaces of its own.
#   xscreensaver_settings_test.sh FIRE_SAVER FIRE_SAVER_XML DRIVER
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
saver=$1
xml=$2
driver=$3
account=${FIRE_TEST_ACCOUNT:-fire-tests}
config=/usr/share/xscreensaver/config

skip() { echo "skipped: $*"; exit 77; }
for tool in xscreensaver-settings Xvfb dbus-run-session unshare setpriv; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps --tests)"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed (scripts/install-deps --tests)"
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  skip "python3-gi and gir1.2-atspi-2.0 are not installed (scripts/install-deps --tests)"
[ -d "$config" ] || skip "$config, where the settings program reads, is missing (package xscreensaver-data)"

if [ "$(id -u)" -eq 0 ]; then
  id "$account" >/dev/null 2>&1 || skip "running as root without the account $account (scripts/install-deps --tests makes it)"
  unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace of the test's own here"
  namespace=(unshare --mount --propagation private)
  as_user=(setpriv "--reuid=$account" "--regid=$account" --init-groups)
else
  unshare --user --map-root-user --mount true 2>/dev/null || skip "no user namespaces for a mount of the test's own"
  # Root of a user namespace for the mount, then the test's own user again
  # inside it (the settings program runs no preview as root).
  namespace=(unshare --user --map-root-user --mount --propagation private)
  as_user=(unshare --user "--map-user=$(id -u)" "--map-group=$(id -g)")
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fire-saver-settings-XXXXXX")
xvfb=""
cleanup() {
  # The saver copies the settings program started for its preview, by PID.
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$work/bin/fire-saver" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
  done
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/config" "$work/bin" "$work/run"
cp "$xml" "$work/config/fire-saver.xml"
cp "$saver" "$work/bin/fire-saver"
cp "$driver" "$work/driver.py"
# The daemon's settings: fire-saver alone, labelled so that the list shows "Fire".
cat >"$work/.xscreensaver" <<'EOF'
mode: one
selected: 0
programs: "Fire" fire-saver --root
EOF
chmod 755 "$work"
chmod 700 "$work/run"
[ "$(id -u)" -eq 0 ] && chown -R "$account:" "$work"

# A display of its own: Xvfb writes the number it took.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
display=:$(cat "$work/display")

status=0
timeout 120 "${namespace[@]}" sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/config" "$config" \
  "${as_user[@]}" env -i HOME="$work" PATH="$work/bin:/usr/bin:/bin" DISPLAY="$display" \
  XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 \
  dbus-run-session -- sh -c '
    xscreensaver-settings --debug >"$HOME/settings.log" 2>&1 &
    settings=$!
    /usr/bin/python3 "$HOME/driver.py" "$HOME"
    status=$?
    kill "$settings"
    wait "$settings"
    exit $status' >"$work/driver.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -v '^dbus-daemon' "$work/driver.log" >&2 || true
  echo "--- the settings program's log:" >&2
  grep -iE 'fire|xml|died|exit' "$work/settings.log" >&2 || true
  echo "xscreensaver-settings did not show fire-saver's settings as expected (status $status)" >&2
  exit 1
fi
echo "xscreensaver-settings shows Fire, its frame-rate slider and its Show frame rate box, and runs their options"
