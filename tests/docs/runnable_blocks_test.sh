#!/usr/bin/env bash
# Every command in the documentation runs. In README.md and docs/*.md:
# - each shell block whose fence reads "sh runnable" is run with bash -euo pipefail,
#   in a fresh temporary folder that holds links to the checkout's top-level entries
#   (but not build/), with the given programs first on PATH, no display, no standard
#   input, HOME and TMPDIR inside that folder, and a time limit of 60 s; it must exit 0;
# - anywhere in those pages and CONTRIBUTING.md, each `--preset NAME` must name a preset of
#   CMakePresets.json, and each path into the checkout's folders (scripts/..., tests/...,
#   platform/..., ...) must exist, and each relative link must lead to a file.
# A failure names the file and line of the block, and shows the block and its output.
#   runnable_blocks_test.sh SOURCE_DIR [NAME=PROGRAM...]   (e.g. fire-render=build/.../fire-render)
set -uo pipefail
source_dir=$(cd "${1:?usage: runnable_blocks_test.sh SOURCE_DIR [NAME=PROGRAM...]}" && pwd)
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/blocks"
for pair in "$@"; do
  name=${pair%%=*} program=${pair#*=}
  [ -x "$program" ] || { echo "runnable_blocks_test: $program is not an executable" >&2; exit 2; }
  ln -s "$(cd "$(dirname "$program")" && pwd)/$(basename "$program")" "$work/bin/$name"
done

# The blocks, one file each (blocks/N.sh), and an index of "N kind file:line".
docs=("$source_dir/README.md" "$source_dir"/docs/*.md)
awk -v out="$work/blocks" -v root="$source_dir/" '
  FNR == 1 { inside = 0 }
  !inside && /^ ? ? ?```/ {
    info = $0; sub(/^ *```/, "", info); sub(/[ \t]+$/, "", info)
    inside = 1; kind = ""
    if (info == "sh runnable") kind = "runnable"; else if (info == "sh") kind = "shell"
    if (kind != "") {
      n++; file = out "/" n ".sh"; where = FILENAME; sub(root, "", where)
      printf "%d %s %s:%d\n", n, kind, where, FNR > (out "/index")
      printf "" > file
    }
    next
  }
  inside && /^ ? ? ?```[ \t]*$/ { inside = 0; if (kind != "") close(file); kind = ""; next }
  inside && kind != "" { print > file }
' "${docs[@]}"
touch "$work/blocks/index"

presets=$(cd "$source_dir" && cmake --list-presets=all 2>/dev/null | sed -n 's/^ *"\([^"]*\)".*/\1/p' | sort -u)
[ -n "$presets" ] || { echo "runnable_blocks_test: cmake --list-presets=all lists no presets" >&2; exit 1; }

failed=0
ran=0
fail() {
  echo "$1: $2" >&2
  sed 's/^/    /' "$3" >&2
  failed=$((failed + 1))
}
# Names anywhere in the pages, code spans and prose included: presets and the
# checkout's files (a trailing * is a glob).
for doc in "${docs[@]}" "$source_dir/CONTRIBUTING.md"; do
  where=${doc#"$source_dir/"}
  while IFS=: read -r line preset; do
    preset=$(sed -E 's/^--preset[ =]//' <<<"$preset")
    grep -qx -- "$preset" <<<"$presets" || fail "$where:$line" "no preset named '$preset' (cmake --list-presets=all)" /dev/null
  done < <(grep -noE -- '--preset[ =][A-Za-z0-9_-]+' "$doc" | sort -u)
  while IFS=: read -r line path; do
    path=$(sed -E 's/^[^A-Za-z]//' <<<"$path")
    compgen -G "$source_dir/$path" >/dev/null || fail "$where:$line" "no file $path in the checkout" /dev/null
  done < <(grep -noE "(^|[[:space:]\`\"(])(scripts|tests|tools|engine|fire|emberlux|saver|platform|bench|cmake|docs)/[A-Za-z0-9_./-]*[A-Za-z0-9_*-]" "$doc" | sort -u)
  # Links and pictures to files beside the page.
  while IFS=: read -r line target; do
    target=${target#](} target=${target%)} target=${target%%#*}
    case $target in '' | *://* | mailto:*) continue ;; esac
    [ -e "$(dirname "$doc")/$target" ] || fail "$where:$line" "the link $target leads nowhere" /dev/null
  done < <(grep -noE '\]\([^) ]+\)' "$doc" | sort -u)
done

while read -r n kind where; do
  block="$work/blocks/$n.sh"
  [ "$kind" = runnable ] || continue
  ran=$((ran + 1))
  dir="$work/run-$n"
  mkdir -p "$dir/home" "$dir/tmp"
  for entry in "$source_dir"/* "$source_dir"/.[!.]*; do
    [ -e "$entry" ] && [ "$(basename "$entry")" != build ] && ln -s "$entry" "$dir/"
  done
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u XSCREENSAVER_WINDOW HOME="$dir/home" TMPDIR="$dir/tmp" \
     PATH="$work/bin:$PATH" timeout --kill-after=5 60 bash -euo pipefail "$block" </dev/null >"$dir/log" 2>&1)
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$where" "this runnable block failed with status $status" "$block"
    echo "  its output:" >&2
    sed 's/^/    /' "$dir/log" >&2
  fi
done <"$work/blocks/index"

echo "runnable_blocks_test: $(wc -l <"$work/blocks/index") shell blocks, $ran of them runnable and run; $failed failures"
[ "$ran" -gt 0 ] || { echo "runnable_blocks_test: no block marked 'sh runnable' was found" >&2; exit 1; }
[ "$failed" -eq 0 ]
