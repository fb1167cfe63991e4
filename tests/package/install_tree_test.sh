#!/usr/bin/env bash
# The install tree: `cmake --install` of a built build directory into a
# temporary prefix holds exactly the expected files, its menu entries are
# valid and name installed programs and icons, and its AppStream metadata is
# valid (appstreamcli --pedantic, appstream-util) and launches exactly the
# installed menu entries.
#   install_tree_test.sh BUILD_DIR EXPECTED_FILE...   (paths below the prefix)
set -euo pipefail
build=$1
shift
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  echo "installed files differ from the expected ones (< expected, > installed):" >&2
  diff <(echo "$expected") <(echo "$installed") >&2 || true
  status=1
fi

for entry in "$prefix"/share/applications/*.desktop; do
  desktop-file-validate "$entry" || { echo "$entry is not a valid desktop entry" >&2; status=1; }
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$prefix/bin/$exec_name" ] || { echo "$entry runs '$exec_name', which is not installed" >&2; status=1; }
  # Every entry has an icon: one it installs, or a generic one that every
  # icon theme has (the names of the freedesktop icon naming standard).
  icon=$(sed -n 's/^Icon=//p' "$entry")
  case "$icon" in
    application-x-executable) ;;
    "") echo "$entry has no icon" >&2; status=1 ;;
    *) if ! compgen -G "$prefix/share/icons/hicolor/*/apps/$icon.png" >/dev/null; then
         echo "$entry shows icon '$icon', which is not installed" >&2
         status=1
       fi ;;
  esac
  grep -q '^Keywords=.' "$entry" || { echo "$entry has no Keywords" >&2; status=1; }
done

for metainfo in "$prefix"/share/metainfo/*.metainfo.xml; do
  [ -e "$metainfo" ] || { echo "no AppStream metadata in share/metainfo" >&2; status=1; continue; }
  # The file's name is its component's id.
  id=$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$metainfo")
  [ "$(basename "$metainfo" .metainfo.xml)" = "$id" ] ||
    { echo "$metainfo: its name is not its component id '$id'" >&2; status=1; }
  # Clean: not even an informational or pedantic note, which do not change
  # appstreamcli's exit status.
  report=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) && ! grep -q '^[EWIP]: ' <<<"$report" ||
    { echo "$report" >&2; echo "$metainfo: appstreamcli validate --pedantic is not clean" >&2; status=1; }
  report=$(appstream-util validate-relax --nonet "$metainfo" 2>&1) ||
    { echo "$report" >&2; echo "$metainfo: appstream-util validate-relax fails" >&2; status=1; }
  launched=$(sed -n 's|^ *<launchable type="desktop-id">\(.*\)</launchable>$|\1|p' "$metainfo" | LC_ALL=C sort)
  entries=$(cd "$prefix/share/applications" && ls -- *.desktop | LC_ALL=C sort)
  [ "$launched" = "$entries" ] ||
    { echo "$metainfo launches '$(echo $launched)', the menu entries are '$(echo $entries)'" >&2; status=1; }
done
exit $status
