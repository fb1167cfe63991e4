#!/usr/bin/env bash
# The Debian source and binary packages built as Debian's build daemons
# build them: in a fresh Debian 12 root (mmdebstrap, variant buildd: the
# essential packages, build-essential and apt) that gets only debian/control's
# Build-Depends (apt-get build-dep), which dpkg-checkbuilddeps then finds
# complete, dpkg-buildpackage builds the source package (.dsc, from the
# upstream tarball made by scripts/orig-tarball) and the binary packages as
# an unprivileged user, from a clean tree. A second build of the same
# sources in another directory, at a path of another length, must give
# byte-identical .deb files. The packages, .dsc and .changes of the first
# build are copied to OUTDIR.
#   tests/package/debian_package_test.sh SOURCE_DIR OUTDIR [JOBS]
# Needs root (mmdebstrap, chroot) and the network. Everything happens in a
# temporary directory; the root's processes run in their own mount and PID
# namespaces with their own /proc, and its /dev holds the nodes mmdebstrap
# made.
# As a user it builds on this machine instead, with its own packages (which
# dpkg-checkbuilddeps must find complete), and says so: the same two builds
# and comparison, but no check that the Build-Depends are all it takes.
set -euo pipefail
[ $# -ge 2 ] && [ -d "$1" ] && [ -d "$2" ] || { echo "usage: $0 SOURCE_DIR OUTDIR [JOBS]" >&2; exit 2; }
source=$(realpath "$1")
out=$(realpath "$2")
jobs=${3:-$(nproc)}
started=$SECONDS
step() { echo "debian_package_test: $* ($((SECONDS - started)) s)"; }
fail() { echo "debian_package_test: FAILED: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/fire-debian-build.XXXXXX")
# The mounts lived in the namespaces, which are gone with their processes.
trap 'rm -rf --one-file-system "$work"' EXIT
root=$work/root
. "$(dirname "$0")/debian_root.sh"
quiet() { "$@" >"$work/command.log" 2>&1 || { tail -n 40 "$work/command.log" >&2; fail "$*"; }; }

# Where the build sees the root's folders: inside it, or (as a user, or
# where the kernel gives no private mount namespace: a chroot whose root is
# no mount point, a container) here.
inside=""
clean=""
if [ "$(id -u)" -eq 0 ]; then
  if refused=$(unshare --mount --pid --fork --kill-child true 2>&1); then
    clean=yes
  else
    step "NOTE: no private mount namespace here ($refused)"
  fi
fi
if [ -n "$clean" ]; then
  step "mmdebstrap bookworm (buildd) from $mirror"
  quiet unshare --mount --propagation private mmdebstrap --mode=root --variant=buildd bookworm "$root" "$mirror"
  # Runs a command inside the root as USER (root or builder), with a clean
  # environment.
  in_root() {
    local user=$1
    shift
    unshare --mount --pid --fork --kill-child --mount-proc="$root/proc" \
      chroot --userspec="$user:$user" "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/nonexistent LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
  }
else
  step "NOTE: no clean Debian 12 root (it needs root and a private mount namespace): building with this machine's packages in $work"
  mkdir "$root"
  inside=$root
  # The same, on this machine, as this user; root's steps are left out.
  in_root() {
    local user=$1
    shift
    [ "$user" = root ] && return 0
    /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent LANG=C.UTF-8 "$@"
  }
fi

# The sources as a maintainer unpacks them: the upstream tarball and, in its
# tree, debian/ (what git tracks there and new files it does not ignore).
tarball=$("$source/scripts/orig-tarball" "$work")
package=$(cd "$source" && dpkg-parsechangelog -S Source)
version=$(cd "$source" && dpkg-parsechangelog -S Version)
upstream=${version%-*}
unpack() {  # unpack DIR: DIR/PACKAGE-UPSTREAM, owned by the builder
  mkdir -p "$root$1"
  cp "$tarball" "$root$1/"
  tar -xJf "$tarball" -C "$root$1"
  (cd "$source" && git ls-files -z --cached --others --exclude-standard -- debian |
    xargs -0 -I{} sh -c '[ -e "$1" ] && printf "%s\0" "$1"' sh {} | tar --null -T - -cf -) |
    tar -xf - -C "$root$1/$package-$upstream"
  in_root root chown -R builder:builder "${1%/*}"
}
in_root root useradd --create-home builder >/dev/null
first=/build/first
second=/build/a/second/place/for/the/same/sources
unpack "$first"
unpack "$second"

step "apt-get build-dep (the Build-Depends and nothing else${inside:+: not as a user}), dpkg-checkbuilddeps"
quiet in_root root apt-get update
quiet in_root root apt-get build-dep -y --no-install-recommends "$first/$package-$upstream"
in_root builder sh -c "cd $inside$first/$package-$upstream && dpkg-checkbuilddeps" || fail "dpkg-checkbuilddeps"
if [ -n "$clean" ]; then
  in_root root dpkg-query -W -f '${binary:Package} ${Version}\n' >"$out/build-root-packages.txt"
  echo "  $(wc -l <"$out/build-root-packages.txt") packages in the build root"
fi

build() {  # build DIR: dpkg-buildpackage in DIR's tree, as the builder
  in_root builder sh -c "cd $inside$1/$package-$upstream && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -us -uc" \
    >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; fail "dpkg-buildpackage in $1"; }
}
step "dpkg-buildpackage in $first"
build "$first"
grep -E '^dpkg-buildpackage: info: (source|binary)' "$work/build.log" | sed 's/^/  /' || true
step "dpkg-buildpackage in $second"
build "$second"

status=0
for file in "$root$first"/*.deb "$root$first"/*.dsc; do
  name=$(basename "$file")
  sum=$(sha256sum <"$file" | cut -d' ' -f1)
  other=$(sha256sum <"$root$second/$name" | cut -d' ' -f1) || other=missing
  echo "  $name: $sum ($first), $other ($second)"
  [ "$sum" = "$other" ] || { echo "debian_package_test: $name differs between the two builds" >&2; status=1; }
done
[ $status -eq 0 ] || fail "the two builds differ"
cp "$root$first"/*.deb "$root$first"/*.dsc "$root$first"/*.changes "$root$first"/*.buildinfo \
  "$root$first"/*.tar.* "$out/"
step "passed: built ${inside:+on this machine (not in a clean root) }from two source paths, byte-identical"
