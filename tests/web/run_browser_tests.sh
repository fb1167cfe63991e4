#!/bin/sh
# Runs the browser tests once their inputs are there: the web build (cmake
# --preset web) and the npm packages (npm ci), and a browser that can run its
# sandbox (as a plain user). Until then the test is skipped (exit status 77)
# with a message that says what is missing, so a build configured before
# they exist finds them later without a new configure.
#   run_browser_tests.sh NODE SOURCE_DIR TEST.js...
set -eu
node=$1
source=$2
shift 2
if [ ! -f "$source/node_modules/puppeteer-core/package.json" ]; then
  echo "skipped: the browser tests need their npm packages: run 'npm ci' in $source" >&2
  exit 77
fi
if [ ! -f "$FIRE_WEB_BUILD/site/Fire.wasm" ]; then
  echo "skipped: the browser tests need the web build: cmake --preset web && cmake --build --preset web" >&2
  exit 77
fi
# A plain user's browser runs in its sandbox, which needs unprivileged user
# namespaces (a chroot or a container may have none) or Debian's setuid
# helper, chromium-sandbox.
sandbox=/usr/lib/chromium/chrome-sandbox
if [ "$(id -u)" -ne 0 ] && ! unshare --user true 2>/dev/null &&
   ! { [ -u "$sandbox" ] && [ "$(stat -c %u "$sandbox")" = 0 ]; }; then
  echo "skipped: Chromium has no sandbox it can use here (no user namespaces, no setuid $sandbox):" \
    "install chromium-sandbox (scripts/install-deps --web)" >&2
  exit 77
fi
cd "$source"
exec "$node" --test "$@"
