#!/usr/bin/env bash
# tools/compare-vector-clones.sh CLI BASELINE_CLI
#
# Decodes the same long recordings with a build that has the AVX2 clones of the receiver's
# vector loops (CLI, the release preset) and with one that has the baseline alone
# (BASELINE_CLI, the release-baseline preset), and compares `decode --json --measure` of
# the two byte for byte: the clones must do the same arithmetic in the same order. Ten
# minutes of statuses, follow-ups, texts, calls, siren tones and POCSAG calls every two
# seconds in receiver noise, at 22050 and at 8000 samples/s. Exits 1 when the outputs
# differ, and says so when this processor has no AVX2 (then both run the baseline).
# Needs sox and Debian's python3-numpy.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 CLI BASELINE_CLI" >&2
    exit 2
fi
cli=$(realpath "$1")
baseline=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -qw avx2 /proc/cpuinfo ||
    echo "compare-vector-clones: this processor has no AVX2; both builds run the baseline"

"$cli" status 3 -o "$work/0.wav"
"$cli" status 5 --follow-up 21 -o "$work/1.wav"
"$cli" text "Einsatz beendet, Fahrzeug frei" -o "$work/2.wav"
"$cli" alarm 123 -o "$work/3.wav"
"$cli" alarm 456 --tones CCIR --siren feuer -o "$work/4.wav"
"$cli" pocsag 1234567 "Probealarm" --rate 1200 -o "$work/5.wav"
for k in 0 1 2 3 4 5; do
    sox "$work/$k.wav" -r 22050 -b 16 -e signed -t raw "$work/$k.raw"
done
/usr/bin/python3 - "$work" <<'PY'
import sys
import numpy as np
work = sys.argv[1]
rate = 22050
parts = [np.fromfile(f"{work}/{k}.raw", dtype="<i2").astype(np.float64) for k in range(6)]
rng = np.random.default_rng(7)
out, total, k = [], 0, 0
while total < 600 * rate:
    # Each signal at its own level and after a gap of its own, so that the starts fall at
    # every fraction of a sample.
    gap = np.zeros(rng.integers(rate, 3 * rate))
    out.append(np.concatenate([gap, rng.uniform(0.1, 0.6) * parts[k % len(parts)]]))
    total += len(out[-1])
    k += 1
x = np.concatenate(out)[: 600 * rate]
x = x + rng.normal(0.0, 600.0, len(x))
np.clip(x, -32768, 32767).astype("<i2").tofile(f"{work}/long.raw")
PY
sox -V1 -t raw -r 22050 -b 16 -e signed -c 1 "$work/long.raw" -r 8000 -t raw "$work/long-8000.raw"

differ=0
for input in "22050 long.raw" "8000 long-8000.raw"; do
    set -- $input
    "$cli" decode --raw --rate "$1" --json --measure "$work/$2" >"$work/clones.json"
    "$baseline" decode --raw --rate "$1" --json --measure "$work/$2" >"$work/baseline.json"
    lines=$(wc -l <"$work/clones.json")
    if cmp -s "$work/clones.json" "$work/baseline.json"; then
        echo "$1 samples/s: $lines messages, the same bytes from both builds"
    else
        echo "$1 samples/s: the builds differ:"
        diff "$work/clones.json" "$work/baseline.json" | head -n 6
        differ=1
    fi
    [ "$lines" -gt 0 ] || { echo "  nothing decoded"; differ=1; }
done
exit $differ
