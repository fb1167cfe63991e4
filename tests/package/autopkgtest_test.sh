#!/usr/bin/env bash
# The package's own tests (debian/tests) as Debian's CI runs them: autopkgtest
# installs the built packages and the tests' Depends into a fresh Debian 12
# root (mmdebstrap, variant apt) that it unpacks for the run, and runs each
# test there as root of a user namespace with its own mount, PID, IPC and
# host name (autopkgtest-virt-unshare); nothing is installed on this
# machine. Every test must pass.
#   tests/package/autopkgtest_test.sh FILE.changes
# Needs root and the network; exits 77 (skipped) where no private mount
# namespace or user namespace can be made, or where /dev/console is missing. The user namespace maps root and a range of
# ids that this test names in its own mount namespace (the machine's
# /etc/subuid and /etc/subgid are left as they are); everything else is in a
# temporary directory.
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 FILE.changes" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (mmdebstrap and the id ranges of the user namespace)" >&2; exit 2; }
# Its roots need mount and PID namespaces of their own, which a chroot whose
# root is no mount point, or a container, may not give: then the test is
# skipped (exit status 77), saying why.
if ! refused=$(unshare --mount --pid --fork --kill-child true 2>&1); then
  echo "autopkgtest_test: skipped: no private mount namespace here: $refused" >&2
  exit 77
fi
# The testbed is a user namespace, which the kernel refuses inside a chroot
# (and where user namespaces are turned off); asked for one with --map-auto
# there, unshare's helper waits for it forever.
if ! refused=$(unshare --user --map-root-user true 2>&1); then
  echo "autopkgtest_test: skipped: no user namespace here: $refused" >&2
  exit 77
fi
# autopkgtest-virt-unshare binds the machine's /dev/console into its
# testbed, which some containers have none of.
if [ ! -e /dev/console ]; then
  echo "autopkgtest_test: skipped: no /dev/console here, which autopkgtest's unshare testbed binds" >&2
  exit 77
fi
changes=$(realpath "$1")
started=$SECONDS
step() { echo "autopkgtest_test: $* ($((SECONDS - started)) s)"; }
fail() { echo "autopkgtest_test: FAILED: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/fire-autopkgtest.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
. "$(dirname "$0")/debian_root.sh"

step "mmdebstrap bookworm (apt) from $mirror"
unshare --mount --propagation private mmdebstrap --mode=root --variant=apt --skip=cleanup/apt/lists \
  bookworm "$work/testbed.tar" "$mirror" \
  >"$work/mmdebstrap.log" 2>&1 || { tail -n 30 "$work/mmdebstrap.log" >&2; fail "mmdebstrap"; }

step "autopkgtest $(basename "$changes") -- unshare"
echo "root:1000000:65536" >"$work/subid"
mkdir "$work/home"
status=0
unshare --mount --propagation private sh -c '
  mount --bind "$1/subid" /etc/subuid && mount --bind "$1/subid" /etc/subgid &&
  exec env HOME="$1/home" TMPDIR="$1" autopkgtest --output-dir "$1/out" "$2" -- unshare --release bookworm --tarball "$1/testbed.tar"' \
  sh "$work" "$changes" >"$work/autopkgtest.log" 2>&1 || status=$?
# The tests' own lines and autopkgtest's summary.
grep -E '^(fire-render-frame|windows): |^[a-z-]+ +(PASS|FAIL|SKIP|FLAKY)' "$work/autopkgtest.log" | awk '!seen[$0]++' | sed 's/^/  /' || true
if [ $status -ne 0 ]; then
  tail -n 60 "$work/autopkgtest.log" >&2
  fail "autopkgtest exited with status $status"
fi
step "passed: every test of debian/tests"
