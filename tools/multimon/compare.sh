#!/usr/bin/env bash
# Runs multimon-ng and `quorvel-cli decode --format multimon` on the same recordings and
# compares their FMS, ZVEI1 and POCSAG lines byte for byte; Quorvel's own lines ("Quorvel: ")
# are left out, as the pipelines that parse those lines skip them.
# Full run: every BOS and country code, every status and flag nibble, every status key in
# both directions with and without location follow-up and with every flag combination, short
# texts, locations and vehicles with hex digits, all 1000 alarm numbers, and POCSAG calls at
# 512, 1200 and 2400 bit/s: numeric and alphanumeric, texts with the German letters, ended as
# other encoders end them (EOT fill, EOT and zeros, NUL and zeros, nothing), control
# characters, tone-only calls; read as alpha and as numeric (multimon-ng's -f against
# --pocsag-type), in its German character set (-C DE against --multimon-charset DE), and by
# each one's own guess where the two agree (numeric on sub-address A, text on B to D); and
# signals of 16-bit samples (--bits 16) at -60 dBFS and with noise.
# With --sample, a part that covers every name and every kind of call once, for the test suite.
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

# compare NAME WAVE_FILE [MULTIMON_OPTIONS [QUORVEL_OPTIONS]]: both decoders on one
# recording, FMS and ZVEI1, or POCSAG when options are given (each a word list).
compare() {
    local name=$1 file=$2
    local demodulators=(FMSFSK ZVEI1)
    # shellcheck disable=SC2206  # the option sets are word lists
    local multimon_options=(${3:-}) quorvel_options=(${4:-})
    if [ $# -gt 2 ]; then demodulators=(POCSAG512 POCSAG1200 POCSAG2400); fi
    multimon_hears "$file" "${multimon_options[@]}" -- "${demodulators[@]}" >"$work/$name.multimon"
    "$cli" decode --format multimon "${quorvel_options[@]}" "$file" | grep -v '^Quorvel: ' \
        >"$work/$name.quorvel" || true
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

# POCSAG: the same calls at every bit rate. Fields: RIC with sub-address, kind (as
# signal_writer takes it), text.
pocsag_calls=(
    "1234567:numeric:0815 U-()" "10:numeric:112" "11D:numeric:4711 0815 112 19222"
    "12B:numeric:" "13:words:AAAAA,12345"
    "2097151:alpha:Probealarm" "8C:alpha-eot-zeros:Probealarm" "9B:alpha-nul-zeros:Probealarm"
    "14D:alpha-none:Probealarm" "15B:alpha:Übung H1 Ölspur Straße äöü ÄÖÜ"
    "16C:alpha-none:RD 1 Notfall" "17D:alpha-nul-zeros:Feuer" "18B:alpha:"
    "19D:words:00000,00000" "20C:words:0A0D0,7F7F7,FFFFF,50A05" "21B:tone:")
$sample || pocsag_calls+=(
    "22D:alpha:B3 Wohnungsbrand Hauptstr. 12, Menschenleben in Gefahr, Zufahrt über Hof: (=) <> #@$%&*+/;?_'"
    "23B:alpha-eot-zeros:Alarm" "24C:alpha-none:Test" "25D:alpha-nul-zeros:F2 Kaminbrand"
    "26:numeric:1234567890 1234567890 1234567890" "27B:words:12345,6789A,BCDEF,01234")
for rate in 512 1200 2400; do
    signals=()
    for call in "${pocsag_calls[@]}"; do signals+=("pocsag:$rate:$call"); done
    "$writer" "$work/pocsag-$rate.wav" "${signals[@]}"
    compare "pocsag-$rate-alpha" "$work/pocsag-$rate.wav" "-f alpha" "--pocsag-type alpha"
    compare "pocsag-$rate-numeric" "$work/pocsag-$rate.wav" "-f numeric" "--pocsag-type numeric"
    compare "pocsag-$rate-german" "$work/pocsag-$rate.wav" "-f alpha -C DE" \
        "--pocsag-type alpha --multimon-charset DE"
done
# Each one's own guess, on calls where they agree, as quorvel-cli sends them, one inverted.
"$cli" pocsag 1234567 0815 --numeric --rate 1200 --next 1234568=112 -o "$work/guess-numeric.wav"
"$cli" pocsag 1234567B "Probealarm Übung" --rate 512 --next 99C=Test --next 100D=Feuer \
    --next 101C= -o "$work/guess-alpha.wav"
"$cli" pocsag 1234567D "Einsatz Ölspur" --rate 2400 --invert -o "$work/guess-inverted.wav"
"$cli" pocsag 1234567C --tone-only --rate 2400 --next 7A -o "$work/guess-tone.wav"
compare guess-numeric "$work/guess-numeric.wav" "" ""
compare guess-alpha "$work/guess-alpha.wav" "" ""
compare guess-inverted "$work/guess-inverted.wav" "-i -C DE" "--multimon-charset DE"
compare guess-tone "$work/guess-tone.wav" "" ""

# 16-bit samples (--bits 16) at the lowest level, and at others with noise.
files=()
for signal in "status 3 --level -60" "status 8 --to-vehicle --follow-up 4F --level -60" \
    "text Probealarm --level -60" "alarm 123 --level -60" "status 5 --snr 30 --level -50" \
    "alarm 71234 --snr 40 --level -30"; do
    file="$work/wide-${#files[@]}.wav"
    # shellcheck disable=SC2086  # the signal is a word list
    "$cli" $signal --bits 16 -o "$file"
    files+=("$file")
done
join wide "${files[@]}"
compare wide "$work/wide.wav"
for rate in 512 1200 2400; do
    "$cli" pocsag 1234567B "Probealarm Übung" --rate "$rate" --bits 16 --level -60 \
        --next 4711C=0815 --next 99D="Feuer H1" -o "$work/wide-$rate.wav"
    compare "wide-pocsag-$rate" "$work/wide-$rate.wav" "-C DE" "--multimon-charset DE"
    "$cli" pocsag 1234567C "Probealarm" --rate "$rate" --bits 16 --level -30 --snr 30 \
        -o "$work/wide-noisy-$rate.wav"
    compare "wide-noisy-pocsag-$rate" "$work/wide-noisy-$rate.wav" "" ""
done

[ "$failures" -eq 0 ]
