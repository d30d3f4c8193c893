#!/usr/bin/env bash
# Runs multimon-ng and `quorvel-cli decode --format multimon` on the same recordings and
# compares their FMS and ZVEI1 lines byte for byte; Quorvel's own lines ("Quorvel: ") are
# left out, as the pipelines that parse those lines skip them.
# Full run: every BOS and country code, every status and flag nibble, every status key in
# both directions with and without location follow-up and with every flag combination, short
# texts, locations and vehicles with hex digits, and all 1000 alarm numbers.
# With --sample, a part that covers every name once, for the test suite.
# Usage: tools/multimon/compare.sh [--sample] QUORVEL_CLI SIGNAL_WRITER
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/multimon/recordings.sh

sample=false
if [ "${1:-}" = --sample ]; then sample=true; shift; fi
if [ $# -ne 2 ]; then
    echo "usage: $0 [--sample] QUORVEL_CLI SIGNAL_WRITER" >&2
    echo "  (both built by the debug preset: build/debug/cli/quorvel-cli and" >&2
    echo "   build/debug/tests/multimon/signal_writer)" >&2
    exit 2
fi
cli=$1
writer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# compare NAME WAVE_FILE: both decoders on one recording.
compare() {
    local name=$1 file=$2
    multimon_hears "$file" FMSFSK ZVEI1 >"$work/$name.multimon"
    "$cli" decode --format multimon "$file" | grep -v '^Quorvel: ' >"$work/$name.quorvel" || true
    local lines
    lines=$(wc -l <"$work/$name.multimon")
    if [ "$lines" -gt 0 ] && cmp -s "$work/$name.multimon" "$work/$name.quorvel"; then
        echo "$name: $lines lines alike"
    else
        echo "$name: the lines differ (multimon-ng first):" >&2
        diff "$work/$name.multimon" "$work/$name.quorvel" | head -20 >&2 || true
        failures=$((failures + 1))
    fi
}

# join NAME FILE...: the signal files one after the other, each followed by silence.
join() {
    local name=$1
    shift
    # Without -D sox dithers the silence into random noise of one step, which from time to
    # time keeps multimon-ng from hearing the next preamble: the runs would not repeat.
    sox -D -n -r 44100 -b 8 -e unsigned -c 1 "$work/silence.wav" trim 0 0.25
    local parts=()
    for file in "$@"; do parts+=("$file" "$work/silence.wav"); done
    sox -D "${parts[@]}" "$work/$name.wav"
}

# BOS and country codes: all 256 pairs, or each code once.
signals=()
for i in "${!hex_digits[@]}"; do
    if $sample; then
        signals+=("fms:${hex_digits[i]}${hex_digits[15 - i]}5271613D")
    else
        for country in "${hex_digits[@]}"; do signals+=("fms:${hex_digits[i]}${country}5271613D"); done
    fi
done
# Locations and vehicles with hex letters and leading zeros.
signals+=(fms:3DABCDEF3D fms:3D0F00093D fms:3D000A0B5D fms:3DF0FFFF1D)
# Status and flag nibbles: all 256 pairs, or each status once in each direction.
for status in "${hex_digits[@]}"; do
    if $sample; then
        signals+=("fms:3D527161${status}1" "fms:3D527161${status}E")
    else
        for flags in "${hex_digits[@]}"; do signals+=("fms:3D527161${status}${flags}"); done
    fi
done
"$writer" "$work/codes.wav" "${signals[@]}"
compare codes "$work/codes.wav"

# The status keys as the panel sends them.
flag_sets=("")
$sample || flag_sets=("" --no-bk --no-tki1 --no-tki2 "--no-bk --no-tki1" "--no-bk --no-tki2"
                      "--no-tki1 --no-tki2" "--no-bk --no-tki1 --no-tki2")
files=()
for status in "${hex_digits[@]}"; do
    for direction in "" --to-vehicle; do
        for follow_up in "" "--follow-up 4F"; do
            for flags in "${flag_sets[@]}"; do
                file="$work/status-${#files[@]}.wav"
                # shellcheck disable=SC2086  # the option sets are word lists
                "$cli" status "$status" $direction $follow_up $flags -o "$file"
                files+=("$file")
            done
        done
    done
done
for text in "Hallo" "Einsatz B3 Hauptstr. 12, Menschenleben in Gefahr" "ÄÖÜß"; do
    file="$work/status-${#files[@]}.wav"
    "$cli" text "$text" --location 0A --vehicle B00C -o "$file"
    files+=("$file")
done
join keys "${files[@]}"
compare keys "$work/keys.wav"

# Alarm numbers: all 1000, or a few with every kind of repeat.
numbers=(000 001 010 011 100 101 110 111 123 477 707 717 771 999)
$sample || mapfile -t numbers < <(seq -w 0 999)
files=()
for number in "${numbers[@]}"; do
    "$cli" alarm "$number" -o "$work/alarm-$number.wav"
    files+=("$work/alarm-$number.wav")
done
join alarms "${files[@]}"
compare alarms "$work/alarms.wav"

[ "$failures" -eq 0 ]
