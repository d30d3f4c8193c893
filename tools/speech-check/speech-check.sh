#!/usr/bin/env bash
# Speech, and nothing else, through quorvel-cli decode: a receiver left open on a channel
# hears people talk far more than it hears telegrams, and none of it may come out as a
# message. 15 minutes of German speech (make_speech.py) at 22050 and 44100 Hz, each as it
# is and band-limited to 300-3400 Hz with a little receiver noise as through a radio; each
# recording decoded as JSON and in the multimon format. Counts what is reported valid (FMS
# with a valid check, five-tone calls, siren double tones, POCSAG calls) and lists each such
# case with its time; multimon-ng's lines on the same recordings are shown for comparison
# and not judged. Exit 1 when anything was reported valid.
# With --sample, 30 s of speech for the test suite. --seed N makes other speech (default 1).
# With --keep DIR the recordings are kept in DIR, so that a case can be reproduced with the
# command it prints.
# Needs espeak-ng, sox, Debian's python3-numpy and multimon-ng.
# Usage: tools/speech-check/speech-check.sh [--sample] [--seed N] [--keep DIR] [QUORVEL_CLI]
#        (default build/release/cli/quorvel-cli)
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=900
seed=1
keep=
while [ $# -gt 0 ]; do
    case "$1" in
        --sample) seconds=30; shift ;;
        --seed) seed=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        *) break ;;
    esac
done
cli=$(realpath "${1:-build/release/cli/quorvel-cli}")
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    work=$(realpath "$keep")
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

/usr/bin/python3 tools/speech-check/make_speech.py --seconds "$seconds" --seed "$seed" --out "$work/speech.wav"
# Receiver noise about 45 dB below full scale before the radio's filter; -R makes sox's
# noise and -D its lack of dither the same on every run. The speech clips in places, as
# meant: -V1 keeps sox from saying so.
for rate in 22050 44100; do
    sox -V1 -R -D "$work/speech.wav" -b 16 "$work/speech-$rate.wav" rate "$rate"
    sox -V1 -R -D -n -r "$rate" -b 16 -c 1 "$work/noise-$rate.wav" synth "$seconds" whitenoise vol 0.01
    sox -V1 -R -D -m -v 1 "$work/speech-$rate.wav" -v 1 "$work/noise-$rate.wav" -b 16 \
        "$work/radio-$rate.wav" sinc 300-3400
    rm "$work/noise-$rate.wav"
done

# decode NAME: both formats, in the background; a crash or a refused input is a failure of
# its own (exit 1 only says that nothing valid was decoded).
decode() {
    local name=$1 status=0
    "$cli" decode --json "$work/$name.wav" >"$work/$name.json" 2>"$work/$name.json.err" || status=$?
    [ "$status" -le 1 ] || echo "$status" >"$work/$name.failed"
    status=0
    "$cli" decode --format multimon "$work/$name.wav" >"$work/$name.multimon" 2>&1 || status=$?
    [ "$status" -le 1 ] || echo "$status" >>"$work/$name.failed"
    multimon-ng -q -t raw -a FMSFSK -a ZVEI1 -a POCSAG512 -a POCSAG1200 -a POCSAG2400 \
        <(sox -V1 -D "$work/$name.wav" -t raw -r 22050 -e signed -b 16 -) >"$work/$name.reference" \
        2>/dev/null || true
}
names=(speech-22050 radio-22050 speech-44100 radio-44100)
for name in "${names[@]}"; do decode "$name" & done
wait

failures=0
for name in "${names[@]}"; do
    if [ -e "$work/$name.failed" ]; then
        echo "$name: decode failed (exit $(tr '\n' ' ' <"$work/$name.failed"))" \
             "$(head -c 300 "$work/$name.json.err")"
        failures=$((failures + 1))
        continue
    fi
    # What a pipeline on the multimon format acts on: multimon-ng's own line kinds, and our
    # lines of a siren double tone.
    acted=$(grep -c -v '^Quorvel: ' "$work/$name.multimon" || true)
    sirens=$(grep -c '^Quorvel: .* siren ' "$work/$name.multimon" || true)
    /usr/bin/python3 - "$work/$name.json" "$name" "$((acted + sirens))" \
        "$(grep -c . "$work/$name.reference" || true)" <<'PY' || failures=$((failures + 1))
import collections, json, sys
path, name, multimon_lines, reference_lines = sys.argv[1:]
messages = [json.loads(line) for line in open(path) if line.strip()]
valid = [m for m in messages if m.get("valid")]
counts = collections.Counter(m["type"] for m in valid)
print(f"{name}: {len(messages)} messages, {len(valid)} valid"
      f" ({', '.join(f'{k} {v}' for k, v in sorted(counts.items())) or 'none'});"
      f" multimon-format lines acted on: {multimon_lines};"
      f" multimon-ng on the same recording: {reference_lines} lines")
for m in valid:
    print(f"  valid at {m['time']:.3f} s: {json.dumps(m, ensure_ascii=False)}")
sys.exit(1 if valid or int(multimon_lines) else 0)
PY
done
if [ "$failures" -gt 0 ] && [ -n "$keep" ]; then
    echo "reproduce: $cli decode --json $work/NAME.wav"
fi
exit $((failures > 0))
