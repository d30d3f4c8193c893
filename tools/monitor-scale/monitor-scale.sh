#!/usr/bin/env bash
# usage: tools/monitor-scale/monitor-scale.sh QUORVEL_CLI [MINUTES] [CHANNELS]
#
# Decodes CHANNELS (default 16) channels of MINUTES (default 60) of traffic at 22050 Hz (a
# status telegram on every channel every 10 s, each channel its own vehicle, in between
# silence) once in one process (--channels all of one raw stream) and once in one process per
# channel, and prints the CPU time per channel-hour of each, the one process's peak RSS and
# the ratio of their CPU times. Uses /usr/bin/time, bc and sox (tools/install-deps.sh).
set -euo pipefail
cli=$1
minutes=${2:-60}
channels=${3:-16}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

rate=22050
period=10
for c in $(seq 1 "$channels"); do
    "$cli" status 3 --vehicle "$((1000 + c))" -o "t$c.wav"
    sox "t$c.wav" -r $rate -b 16 -e signed -t raw "t$c.raw"
    # One period: the telegram, then silence up to 10 s.
    bytes=$((rate * period * 2 - $(stat -c %s "t$c.raw")))
    { cat "t$c.raw"; head -c "$bytes" /dev/zero; } >"p$c.raw"
    for _ in $(seq 1 $((minutes * 60 / period))); do cat "p$c.raw"; done >"c$c.raw"
done
inputs=()
for c in $(seq 1 "$channels"); do inputs+=(-t raw -r $rate -b 16 -e signed -c 1 "c$c.raw"); done
sox -M "${inputs[@]}" -t raw all.raw

cpu() { awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { print u + s }' "$1"; }
rss() { awk -F': ' '/Maximum resident/ { print $2 }' "$1"; }

/usr/bin/time -v "$cli" decode --raw --rate $rate --raw-channels "$channels" --channels all \
    all.raw >one.out 2>one.time
single=0
for c in $(seq 1 "$channels"); do
    /usr/bin/time -v "$cli" decode --raw --rate $rate "c$c.raw" >"s$c.out" 2>"s$c.time"
    single=$(echo "$single + $(cpu "s$c.time")" | bc -l)
done
hours=$(echo "$minutes / 60" | bc -l)
messages=$(grep -c "FMS status" one.out)
expected=$((channels * minutes * 60 / period))
printf 'channels %d, %d min each, %d of %d messages heard in the one process\n' \
    "$channels" "$minutes" "$messages" "$expected"
printf 'one process:   CPU %.2f s per channel-hour, peak RSS %d KiB\n' \
    "$(echo "$(cpu one.time) / ($channels * $hours)" | bc -l)" "$(rss one.time)"
printf '%d processes: CPU %.2f s per channel-hour, peak RSS %d KiB each (the last)\n' \
    "$channels" "$(echo "$single / ($channels * $hours)" | bc -l)" "$(rss "s$channels.time")"
printf 'CPU one process / %d processes: %.3f\n' "$channels" "$(echo "$(cpu one.time) / $single" | bc -l)"
printf 'channels of 22050 Hz one core carries in real time: %.0f\n' \
    "$(echo "3600 / ($(cpu one.time) / ($channels * $hours))" | bc -l)"
