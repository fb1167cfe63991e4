#!/usr/bin/env bash
# What debian/ says of the project agrees with the build and the AppStream
# metadata: debian/changelog's upstream version is CMake's project()
# version and the metadata's newest release; the Homepage is the metadata's
# home page; the metadata's update contact is the Maintainer's address; the
# binary package's Description names every program the package installs.
#   debian_metadata_test.sh SOURCE_DIR PROJECT_VERSION METAINFO
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 SOURCE_DIR PROJECT_VERSION METAINFO" >&2; exit 2; }
source=$1 version=$2 metainfo=$3
status=0
fail() { echo "debian_metadata_test: $*" >&2; status=1; }
field() { sed -n "s/^$1: *//p" "$source/debian/control" | head -n 1; }

# The newest entry's version: the first line's "(VERSION)".
debian_version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$source/debian/changelog")
[ "${debian_version%-*}" = "$version" ] ||
  fail "debian/changelog is at $debian_version, CMake's project() at $version"
release=$(sed -n 's|^ *<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
[ "$release" = "$version" ] || fail "$metainfo's newest release is '$release', not $version"
homepage=$(sed -n 's|^ *<url type="homepage">\(.*\)</url>$|\1|p' "$metainfo")
[ "$(field Homepage)" = "$homepage" ] || fail "Homepage '$(field Homepage)' is not the metadata's '$homepage'"
contact=$(sed -n 's|^ *<update_contact>\(.*\)</update_contact>$|\1|p' "$metainfo")
[[ "$(field Maintainer)" == *"<$contact>" ]] || fail "Maintainer '$(field Maintainer)' is not at '$contact'"
description=$(sed -n '/^Description:/,/^$/p' "$source/debian/control")
for program in Fire Emberlux_ fire-saver fire-render; do
  grep -qw -- "$program" <<<"$description" || fail "the Description does not name $program"
done
grep -qi 'screen saver' <<<"$description" || fail "the Description does not say that fire-saver is a screen saver"
[ $status -eq 0 ] && echo "debian_metadata_test: $debian_version, $homepage, $contact"
exit $status
