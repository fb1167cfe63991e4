# Sourced by the package's tests that make a Debian 12 root: the machine's
# own Debian mirror (deb822 or one-line sources), in $mirror.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  sed -n -e 's|^URIs:[[:space:]]*\(http[^ ]*/debian\)/*$|\1|p' -e 's|^deb[[:space:]]\+\(http[^ ]*/debian\)/*[[:space:]].*|\1|p' |
  head -n 1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
