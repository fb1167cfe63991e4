#!/usr/bin/env bash
# A configure without a build type optimises: with a single-configuration
# generator it gets RelWithDebInfo; a build type given on the command line is
# kept. (The engine alone is configured, every option OFF, to stay fast.)
#   default_build_type_test.sh SOURCE_DIR GENERATOR
set -euo pipefail
source=$1
generator=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

configure() {  # configure BUILD_DIR [ARGUMENT...]: prints the cached build type
  local build=$1
  shift
  cmake -S "$source" -B "$build" -G "$generator" -DFIRE_BUILD_PROGRAMS=OFF -DFIRE_BUILD_TOOLS=OFF \
    -DFIRE_BUILD_TESTS=OFF -DFIRE_BUILD_BENCHMARKS=OFF "$@" >"$build.log" 2>&1 || { cat "$build.log" >&2; exit 1; }
  sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt"
}

status=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "$1: build type '$3', expected '$2'" >&2
    status=1
  fi
}
check "no build type" RelWithDebInfo "$(configure "$work/none")"
check "reconfigured" RelWithDebInfo "$(configure "$work/none")"
check "-DCMAKE_BUILD_TYPE=Debug" Debug "$(configure "$work/debug" -DCMAKE_BUILD_TYPE=Debug)"
check "-DCMAKE_BUILD_TYPE=None" None "$(configure "$work/plain" -DCMAKE_BUILD_TYPE=None)"
exit $status
