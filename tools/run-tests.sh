#!/usr/bin/env bash
# tools/run-tests.sh [--native] [--jobs N]
#
# Installs what is missing, builds, and runs every test: the native build with the
# sanitizers, the release build (whose AVX2 clones must decode as the baseline alone does,
# byte for byte), the Debian package built, unpacked into a scratch root and used there (an
# installed quorvel-cli is left alone), short runs of the fuzz targets, and the 32-bit Windows
# build with its installer under Wine in a virtual display.
# With --native all but the Windows build, and only what that needs is installed: no Wine,
# no i386 architecture. --jobs N builds with N jobs and runs the native tests N at a time
# (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: $0 [--native] [--jobs N]" >&2
    exit 2
}
scope=()
jobs=$(nproc)
while [ $# -gt 0 ]; do
    case "$1" in
        --native) scope=(--native) ;;
        --jobs)
            [ $# -ge 2 ] || usage
            jobs=$2
            shift
            ;;
        --jobs=*) jobs=${1#--jobs=} ;;
        *) usage ;;
    esac
    shift
done
[[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]] || { echo "$0: --jobs takes a number of 1 or more" >&2; usage; }

tools/install-deps.sh "${scope[@]}"
tools/check-format.sh

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
cmake --preset release-baseline
cmake --build --preset release-baseline -j "$jobs" --target quorvel-cli
tools/compare-vector-clones.sh build/release/cli/quorvel-cli build/release-baseline/cli/quorvel-cli

# The Debian package: built, checked, and used from a scratch root.
JOBS=$jobs tools/package/test-deb.sh

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

[ ${#scope[@]} -eq 0 ] || exit 0

cmake --preset windows
cmake --build --preset windows -j "$jobs"
tools/with-wine-session.sh ctest --preset windows
