#!/usr/bin/env bash
# tools/soak/soak.sh [--leaking-build[=KIND]] [--run=NAME] [PRESSES [PLAYED]]
#
# A shift at the panel: builds the Windows program and works Quorvel.exe for PRESSES key
# presses of mixed kinds (default 10000), the first PLAYED of them (default 1000) played for
# real through a null sink, the rest without a sound device. Counts the handles, GDI objects
# and heap bytes inside the panel's process before and after every press, and fails when
# the growth summed over the shift for a key on a path (played or not) exceeds what that
# many presses may leave behind, or when the system's figures grew beyond noise within a
# phase. Takes about a quarter of an hour; the per-press figures are kept in
# build/windows*/tools/soak/work*/presses.csv.
#
# --run=NAME keeps the run's files (work-NAME/) and Wine prefix apart, so that several soaks
# of one build run side by side.
#
# --leaking-build=KIND works a build of its own (build/windows-soak-leak-KIND) that leaks on
# purpose; each such soak must fail, which proves the soak sees that kind of leak:
#   status        a handle and 256 bytes per status key (the default KIND)
#   text-played   256 bytes per short text that played
#   played        16 bytes per key whose sound played
#   text          128 bytes per short-text key
#   brush         a brush (a GDI object) every 20th key
# Each build has its own Wine prefix, so soaks of different builds run side by side.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
build=$root/build/windows
leak=OFF
run=
usage() {
    echo "usage: tools/soak/soak.sh [--leaking-build[=KIND]] [--run=NAME] [PRESSES [PLAYED]]" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --leaking-build) leak=status ;;
    --leaking-build=*) leak=${1#--leaking-build=} ;;
    --run=?*) run=-${1#--run=} ;;
    -h | --help)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    -*) usage ;;
    *) break ;;
    esac
    shift
done
case $leak in
OFF) ;;
status | text-played | played | text | brush) build=$root/build/windows-soak-leak-$leak ;;
*)
    echo "soak.sh: no leak of kind \"$leak\" (status, text-played, played, text, brush)" >&2
    usage
    ;;
esac
[ $# -le 2 ] || usage
presses=${1:-10000}
played=${2:-1000}

cmake --preset windows -B "$build" -DQUORVEL_SOAK_LEAK=$leak >/dev/null
cmake --build "$build" -j6 --target quorvel_soak_driver Quorvel quorvel-cli >/dev/null

work=$build/tools/soak/work$run
rm -rf "$work"
mkdir -p "$work"
# The panel plays to the sound server that the driver starts and later ends on the socket
# in PULSE_SERVER: Wine hands the programs it starts its Unix environment.
QUORVEL_WINE_STATE=$build/wine$run exec tools/with-wine-session.sh \
    sh -c 'PULSE_SERVER=unix:$4 exec wine "$0" "$1" "$2" "$3"' \
    "$build/tools/soak/quorvel_soak_driver.exe" "$presses" "$played" "$work" "$work/sound.sock"
