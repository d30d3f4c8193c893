#!/usr/bin/env bash
# quorvel-cli decode against multimon-ng (-a FMSFSK and the five-tone standards) on the same raw 22050 Hz s16
# recordings, side by side: the CPU time of each and their ratio, the peak RSS of each, and
# the checks that a 60-minute recording decodes like 60 one-minute ones within the memory
# limits (at most the 1-minute peak + 4 MiB, under 32 MiB) and that an hour of noise gives
# nothing valid. A measurement, not a test.
# Needs the release build of quorvel-cli, multimon-ng, sox and Debian's python3-numpy.
# Usage: tools/decoder-speed/speed.sh [QUORVEL_CLI] (default build/release/cli/quorvel-cli)
set -euo pipefail
cd "$(dirname "$0")/../.."
cli=$(realpath "${1:-build/release/cli/quorvel-cli}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The signals of one minute: statuses, texts and calls every two seconds in receiver noise.
"$cli" status 3 -o "$work/status.wav"
"$cli" status 5 --follow-up 21 -o "$work/follow-up.wav"
"$cli" text "Einsatz beendet, Fahrzeug frei" -o "$work/text.wav"
"$cli" alarm 123 -o "$work/alarm.wav"
for name in status follow-up text alarm; do
    sox "$work/$name.wav" -r 22050 -b 16 -e signed -t raw "$work/$name.raw"
done
/usr/bin/python3 - "$work" <<'PY'
import sys
import numpy as np
work = sys.argv[1]
rate = 22050
parts = [np.fromfile(f"{work}/{n}.raw", dtype="<i2").astype(np.float64)
         for n in ("status", "follow-up", "text", "alarm")]

def minute(seed):
    rng = np.random.default_rng(seed)
    out, total, k = [], 0, 0
    while total < 60 * rate:
        part = np.concatenate([np.zeros(2 * rate), 0.5 * parts[k % len(parts)]])
        out.append(part)
        total += len(part)
        k += 1
    x = np.concatenate(out)[: 60 * rate] + rng.normal(0.0, 300.0, 60 * rate)
    return np.clip(x, -32768, 32767).astype("<i2")

minute(1).tofile(f"{work}/1min.raw")
with open(f"{work}/60min.raw", "wb") as f:
    for m in range(60):
        minute(1).tofile(f)
with open(f"{work}/noise.raw", "wb") as f:
    for m in range(60):
        rng = np.random.default_rng(100 + m)
        np.clip(rng.normal(0.0, 3000.0, 60 * rate), -32768, 32767).astype("<i2").tofile(f)
PY

# run NAME COMMAND...: CPU seconds (user + system) and peak RSS in KiB into $work/NAME.time.
run() {
    local name=$1
    shift
    /usr/bin/time -f "%U %S %M" -o "$work/$name.time" "$@" >"$work/$name.out" 2>/dev/null || true
}
# (GNU time puts a line about a failing exit status before the figures.)
cpu() { tail -n 1 "$work/$1.time" | awk '{ printf "%.3f", $1 + $2 }'; }
rss() { tail -n 1 "$work/$1.time" | awk '{ print $3 }'; }

# multimon-ng is asked for FMS and the six five-tone standards decode listens for, so decode
# listens for the same two families to be compared with it (--signals fms,five-tone); as it
# runs by default, with the siren double tones and POCSAG besides, it is timed too. Both are
# also timed on FMS and ZVEI-1 alone (decode --tones ZVEI1).
for length in 1min 60min; do
    run "quorvel-$length" "$cli" decode --raw --rate 22050 --signals fms,five-tone "$work/$length.raw"
    run "quorvel-every-$length" "$cli" decode --raw --rate 22050 "$work/$length.raw"
    run "quorvel-zvei1-$length" "$cli" decode --raw --rate 22050 --signals fms,five-tone \
        --tones ZVEI1 "$work/$length.raw"
    run "multimon-$length" multimon-ng -q -t raw -a FMSFSK -a ZVEI1 -a ZVEI2 -a ZVEI3 -a DZVEI \
        -a CCIR -a EEA "$work/$length.raw"
    run "multimon-zvei1-$length" multimon-ng -q -t raw -a FMSFSK -a ZVEI1 "$work/$length.raw"
done
run quorvel-noise "$cli" decode --raw --rate 22050 "$work/noise.raw"

failures=0
for length in 1min 60min; do
    q=$(cpu "quorvel-$length")
    e=$(cpu "quorvel-every-$length")
    m=$(cpu "multimon-$length")
    ratio=$(awk -v q="$q" -v m="$m" 'BEGIN { printf "%.2f", (q > 0 ? m / q : 0) }')
    every=$(awk -v q="$e" -v m="$m" 'BEGIN { printf "%.2f", (q > 0 ? m / q : 0) }')
    echo "$length: quorvel-cli ${q} s CPU, peak RSS $(rss "quorvel-$length") KiB;" \
         "multimon-ng ${m} s CPU, peak RSS $(rss "multimon-$length") KiB; multimon-ng / quorvel-cli = ${ratio}"
    echo "  quorvel-cli with every family: ${e} s CPU, peak RSS $(rss "quorvel-every-$length") KiB;" \
         "multimon-ng / quorvel-cli = ${every}"
    z=$(cpu "quorvel-zvei1-$length")
    mz=$(cpu "multimon-zvei1-$length")
    zvei1=$(awk -v q="$z" -v m="$mz" 'BEGIN { printf "%.2f", (q > 0 ? m / q : 0) }')
    echo "  FMS and ZVEI-1 alone: quorvel-cli ${z} s CPU, multimon-ng ${mz} s CPU;" \
         "multimon-ng / quorvel-cli = ${zvei1}"
    awk -v r="$ratio" 'BEGIN { exit !(r >= 2.0) }' || { echo "  slower than twice multimon-ng"; failures=$((failures + 1)); }
done

# Handshake lines are left out: a status whose window the end of a minute cuts off is not
# reported there, while the hour reports it.
messages() { grep -vc '  FMS handshake  ' "$work/$1.out" || true; }
lines1=$(messages quorvel-every-1min)
lines60=$(messages quorvel-every-60min)
echo "messages: ${lines1} in one minute, ${lines60} in sixty" \
     "(besides $(grep -c '  FMS handshake  ' "$work/quorvel-every-60min.out" || true) handshake lines in the hour)"
[ "$lines60" -eq $((60 * lines1)) ] || { echo "  the hour does not decode like its minutes"; failures=$((failures + 1)); }
rss1=$(rss quorvel-every-1min)
rss60=$(rss quorvel-every-60min)
[ "$rss60" -le $((rss1 + 4096)) ] && [ "$rss60" -lt 32768 ] ||
    { echo "  peak RSS of the hour ${rss60} KiB: over the limits"; failures=$((failures + 1)); }
valid=$(grep -E 'check valid|^[0-9.]+ s  (ZVEI|DZVEI|CCIR|EEA)' "$work/quorvel-noise.out" |
    grep -vc INVALID || true)
echo "an hour of noise: $(wc -l <"$work/quorvel-noise.out") messages, ${valid} valid," \
     "$(cpu quorvel-noise) s CPU"
[ "$valid" -eq 0 ] || failures=$((failures + 1))
exit $((failures > 0))
