#!/usr/bin/env bash
# Runs a command with the machine's fonts and those of some Debian font
# packages more, which are downloaded and unpacked into a temporary folder,
# not installed: fontconfig (FONTCONFIG_FILE) sees them, the machine does
# not. The folder goes when the command ends.
#   tests/web/with_fonts.sh PACKAGE... -- COMMAND [ARGUMENT...]
set -euo pipefail
packages=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do packages+=("$1"); shift; done
if [ $# -lt 2 ] || [ ${#packages[@]} -eq 0 ]; then
  echo "usage: with_fonts.sh PACKAGE... -- COMMAND [ARGUMENT...]" >&2
  exit 2
fi
shift
fonts=$(mktemp -d "${TMPDIR:-/tmp}/fire-fonts-XXXXXX")
trap 'rm -rf "$fonts"' EXIT
chmod 755 "$fonts"  # the browser may run as another account
(cd "$fonts" && apt-get download -qq "${packages[@]}" 2>/dev/null) || {
  echo "with_fonts.sh: could not download ${packages[*]} with apt-get download (are the package lists there? apt-get update)" >&2
  exit 1
}
for deb in "$fonts"/*.deb; do dpkg-deb -x "$deb" "$fonts/root"; rm "$deb"; done
# The settings the packages would enable (their links in conf.d).
enabled=""
for link in "$fonts"/root/etc/fonts/conf.d/*; do
  [ -L "$link" ] && enabled+="  <include ignore_missing=\"yes\">$fonts/root$(readlink "$link")</include>"$'\n'
done
cat >"$fonts/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">${FONTCONFIG_FILE:-/etc/fonts/fonts.conf}</include>
  <dir>$fonts/root/usr/share/fonts</dir>
  <cachedir>$fonts/cache</cachedir>
$enabled</fontconfig>
CONF
FONTCONFIG_FILE=$fonts/fonts.conf "$@"
