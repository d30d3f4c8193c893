#!/usr/bin/env bash
# Writes the decoder fuzzer's seeds into fuzz/corpus/decoder_fuzzer: one short recording of
# each kind of signal at 8000 Hz and 8 bits (an FMS status, a status with a follow-up, a
# short text, an EEA call, a piece of a siren, a POCSAG message at 2400 bit/s from the end
# of its preamble, and the status once more as raw 16-bit samples), each under 2 KB, so that
# a fuzzing run spends its time on many inputs, not on the long decode of a few. The last
# bytes of each seed hold the choices the fuzzer reads there (raw samples or WAVE, with or
# without measurements, the raw rate).
# Needs quorvel-cli (default build/debug/cli/quorvel-cli, built when missing) and sox.
#
#   tools/fuzz-decoder-seeds.sh [QUORVEL_CLI]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 1 ] || [ "${1:-}" = -h ] || [ "${1:-}" = --help ]; then
    echo "usage: tools/fuzz-decoder-seeds.sh [QUORVEL_CLI]" >&2
    exit 2
fi
cli=${1:-build/debug/cli/quorvel-cli}
if [ $# -eq 0 ] && [ ! -x "$cli" ]; then
    cmake --preset debug >/dev/null
    cmake --build --preset debug -j 6 --target quorvel-cli >/dev/null
fi
command -v sox >/dev/null || { echo "fuzz-decoder-seeds: sox is needed" >&2; exit 1; }
seeds=fuzz/corpus/decoder_fuzzer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" status 3 -o "$work/status.wav"
"$cli" status 5 --follow-up 21 -o "$work/follow-up.wav"
"$cli" text ABC -o "$work/text.wav"
"$cli" alarm 12345 --tones eea -o "$work/call.wav"
"$cli" alarm 123 --siren feuer -o "$work/siren.wav"
"$cli" pocsag 1234567 ABC --rate 2400 --sample-rate 8000 -o "$work/pocsag.wav"

# NAME SOURCE [SOX EFFECTS...]: the source at 8000 Hz and 8 bits, cut by the effects.
narrow() {
    local name=$1 source=$2
    shift 2
    sox "$work/$source.wav" -r 8000 -b 8 -c 1 "$work/$name.8k.wav" "$@"
}
narrow status status
narrow follow-up follow-up
narrow text text
narrow call call trim 0 0.24
narrow siren siren trim -0.2
# 64 of the 576 preamble bits are enough to find the bit clock.
narrow pocsag pocsag trim "$(awk "BEGIN { print (576 - 64) / 2400 }")" 0.24
sox "$work/status.wav" -r 8000 -b 16 -e signed -c 1 -t raw "$work/status.raw"

# FILE MEASURE LISTENING [RATE]: the choices appended as the fuzzer takes them from the end:
# whether the samples are raw, whether to measure, what to listen for (the signal families
# in the low four bits, none for all; a five-tone standard in the next three, 0 for all),
# and for raw samples their rate (4 bytes, the last of them the highest).
choices() {
    local file=$1 measure=$2 listening=$3 rate=${4:-} raw=0 byte
    local bytes=()
    if [ -n "$rate" ]; then
        bytes=($((rate & 255)) $((rate >> 8 & 255)) $((rate >> 16 & 255)) $((rate >> 24 & 255)))
        raw=1
    fi
    bytes+=("$listening" "$measure" "$raw")
    for byte in "${bytes[@]}"; do
        printf "\\x$(printf %02x "$byte")"
    done >>"$file"
}

# Some seeds listen for their own family only, which keeps the average input cheap; the
# others for everything, where the families meet.
fms=1 five_tone=2 siren=4 pocsag=8 eea=$((6 << 4))
rm -f "$seeds"/*
mkdir -p "$seeds"
seed() {
    local name=$1
    shift
    cp "$work/$name.8k.wav" "$seeds/$name"
    choices "$seeds/$name" "$@"
}
seed status 1 $fms
seed follow-up 0 0
seed text 1 0
seed call 0 $((five_tone | eea))
seed siren 1 $((five_tone | siren))
seed pocsag 0 $pocsag
cp "$work/status.raw" "$seeds/status-raw"
choices "$seeds/status-raw" 1 0 8000
for seed in "$seeds"/*; do
    size=$(stat -c %s "$seed")
    [ "$size" -lt 2048 ] || { echo "fuzz-decoder-seeds: $seed has $size bytes" >&2; exit 1; }
done
ls -l "$seeds"
