#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the native build with the
# sanitizers, the Debian package built, installed, used and removed, short runs of the fuzz
# targets, and the 32-bit Windows build with its installer under Wine in a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
jobs=$(nproc)

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# The Debian package: built, checked, installed into this system, used and removed.
tools/package/test-deb.sh

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

cmake --preset windows
cmake --build --preset windows -j "$jobs"
tools/with-wine-session.sh ctest --preset windows
