#!/usr/bin/env bash
# tools/compare-signal-files.sh OLD_CLI NEW_CLI
#
# Renders the same signals with two builds of quorvel-cli and compares the files byte for
# byte: all 16 status keys in both directions, with and without a location follow-up (empty
# code and a two-digit one), short texts of every length from 0 to 99 characters, and the
# alarm calls. A CLI is a native program or a Windows .exe (run through wine; start this
# script under tools/with-wine-session.sh then). Prints the number of files compared and
# every one that differs; exits 1 when any does.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 OLD_CLI NEW_CLI" >&2
    exit 2
fi
old=$1
new=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
    local cli=$1
    shift
    case $cli in
        *.exe) wine "$cli" "$@" ;;
        *) "$cli" "$@" ;;
    esac
}

compared=0
differing=0
compare() {
    local name=$1
    shift
    run "$old" "$@" -o "$work/old.wav"
    run "$new" "$@" -o "$work/new.wav"
    compared=$((compared + 1))
    if ! cmp -s "$work/old.wav" "$work/new.wav"; then
        differing=$((differing + 1))
        echo "differs: $name ($*)"
    fi
}

text=""
alphabet="Alle Fahrzeuge: Einsatz Hauptstr. 12, Brand 2. OG! Rueckmeldung an Leitstelle 0123456789"
for key in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    for direction in "" --to-vehicle; do
        compare "status $key $direction" status "$key" $direction
        compare "status $key $direction follow-up" status "$key" $direction --follow-up
        compare "status $key $direction follow-up 3C" status "$key" $direction --follow-up 3C
    done
done
for length in $(seq 0 99); do
    text=${alphabet:0:$length}
    while [ ${#text} -lt "$length" ]; do text="$text${alphabet:0:$((length - ${#text}))}"; done
    compare "text of $length" text "$text"
done
compare "text with umlauts" text "Übung: Straße gesperrt, Einsatzkräfte über Zufahrt Süd"
for number in "" 1 11 111 123 999 099; do
    compare "alarm $number" alarm "$number"
done

echo "$compared files compared, $differing differ"
[ "$differing" -eq 0 ]
