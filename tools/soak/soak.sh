#!/usr/bin/env bash
# tools/soak/soak.sh [--leaking-build] [PRESSES [PLAYED]]
#
# A shift at the panel: builds the Windows program and works Quorvel.exe for PRESSES key
# presses of mixed kinds (default 10000), the first PLAYED of them (default 1000) played for
# real through a null sink, the rest without a sound device. Prints the handles, GDI
# objects and heap bytes counted inside the panel's process, and the system's figures,
# before, during and after each phase, and fails when any of them grew beyond noise within
# a phase. Takes about a quarter of an hour.
#
# --leaking-build works a build of its own (build/windows-soak-leak) whose status keys each
# leak one handle and 256 bytes: that soak must fail, which proves the soak sees a leak.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
build=$root/build/windows
leak=OFF
if [ "${1:-}" = "--leaking-build" ]; then
    build=$root/build/windows-soak-leak
    leak=ON
    shift
fi
presses=${1:-10000}
played=${2:-1000}

cmake --preset windows -B "$build" -DQUORVEL_SOAK_LEAK=$leak >/dev/null
cmake --build "$build" -j6 --target quorvel_soak_driver Quorvel quorvel-cli >/dev/null

work=$build/tools/soak/work
rm -rf "$work"
mkdir -p "$work"
# The panel plays to the sound server that the driver starts and later ends on the socket
# in PULSE_SERVER: Wine hands the programs it starts its Unix environment.
exec tools/with-wine-session.sh sh -c 'PULSE_SERVER=unix:$4 exec wine "$0" "$1" "$2" "$3"' \
    "$build/tools/soak/quorvel_soak_driver.exe" "$presses" "$played" "$work" \
    "$build/tools/soak/soak-sound.sock"
