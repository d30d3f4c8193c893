#!/usr/bin/env bash
# tools/run-tests.sh [--native]
#
# Installs what is missing, builds, and runs every test: the native build with the
# sanitizers, the release build (whose AVX2 clones must decode as the baseline alone does,
# byte for byte), the Debian package built, installed, used and removed, short runs of the fuzz
# targets, and the 32-bit Windows build with its installer under Wine in a virtual display.
# With --native all but the Windows build, and only what that needs is installed: no Wine,
# no i386 architecture.
set -euo pipefail
cd "$(dirname "$0")/.."

scope=()
case "${1:-}" in
    "") ;;
    --native) scope=(--native) ;;
    *)
        echo "usage: $0 [--native]" >&2
        exit 2
        ;;
esac

tools/install-deps.sh "${scope[@]}"
tools/check-format.sh
jobs=$(nproc)

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
cmake --preset release-baseline
cmake --build --preset release-baseline -j "$jobs" --target quorvel-cli
tools/compare-vector-clones.sh build/release/cli/quorvel-cli build/release-baseline/cli/quorvel-cli

# The Debian package: built, checked, installed into this system, used and removed.
tools/package/test-deb.sh

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

[ ${#scope[@]} -eq 0 ] || exit 0

cmake --preset windows
cmake --build --preset windows -j "$jobs"
tools/with-wine-session.sh ctest --preset windows
