#!/usr/bin/env bash
# tools/soak/soak.sh [PRESSES [PLAYED]]
#
# A shift at the panel: builds the Windows program and works Quorvel.exe for PRESSES key
# presses of mixed kinds (default 10000), the first PLAYED of them (default 1000) played for
# real through a null sink, the rest without a sound device. Prints the panel process's GDI
# objects, USER objects, private memory, handles and windows before, during and after, and
# fails when any of them grew beyond noise. Takes about a quarter of an hour.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
presses=${1:-10000}
played=${2:-1000}

cmake --preset windows >/dev/null
cmake --build --preset windows -j6 --target quorvel_soak_driver Quorvel quorvel-cli >/dev/null

build=$root/build/windows
work=$build/tools/soak/work
rm -rf "$work"
mkdir -p "$work"
# The panel plays to the sound server that the driver starts and later ends on the socket
# in PULSE_SERVER: Wine hands the programs it starts its Unix environment.
exec tools/with-wine-session.sh sh -c 'PULSE_SERVER=unix:$4 exec wine "$0" "$1" "$2" "$3"' \
    "$build/tools/soak/quorvel_soak_driver.exe" "$presses" "$played" "$work" \
    "$build/tools/soak/soak-sound.sock"
