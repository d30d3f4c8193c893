#!/usr/bin/python3
"""How soon quorvel-cli decode prints a message after its last bit, from outside.

Usage: tools/decoder-latency/latency.py [--cli CLI] [--repeats N]

A receiver's audio arrives in real time, and a squelch-gated pipe writes nothing while the
squelch is closed. For each signal this writes raw 16-bit samples at 22050 Hz to the
decoder's standard input in 2 ms pieces, paced by the clock, and notes when each line
comes out, measured from the moment the signal's last sample was written:

  audio  the signal, then silence written on in real time: the audio needed after the
         last bit (the pacing makes the time taken the audio taken, to the 2 ms of a piece);
  stall  the signal, then nothing at all while the pipe stays open: the time by the clock.

The table gives the median and the largest figure over --repeats runs. A measurement, not a
test: a loaded machine adds its own delays.
"""

import argparse
import io
import os
import select
import statistics
import subprocess
import sys
import time
import wave

RATE = 22050
PIECE_SECONDS = 0.002
LEAD_SECONDS = 0.2
WAIT_SECONDS = 1.0  # how long a run waits for the line after the last sample

SIGNALS = [
    ("status", ["status", "3"]),
    ("status with follow-up", ["status", "5", "--follow-up", "21"]),
    ("short text", ["text", "Einsatz beendet"]),
    ("five-tone call", ["alarm", "123"]),
    ("POCSAG call", ["pocsag", "1234567", "Probealarm", "--rate", "1200"]),
]


def signal_samples(cli, args):
    """The signal as raw s16 bytes at RATE, by way of quorvel-cli and sox, up to its last sound
    (a five-tone call's pause after the tones left out)."""
    wav = subprocess.run([cli] + args + ["-o", "-"], capture_output=True, check=True).stdout
    raw = subprocess.run(["sox", "-t", "wav", "-", "-r", str(RATE), "-b", "16", "-e", "signed",
                          "-t", "raw", "-"], input=wav, capture_output=True, check=True).stdout
    end = len(raw) // 2
    while end > 0 and abs(int.from_bytes(raw[2 * end - 2:2 * end], "little", signed=True)) < 300:
        end -= 1
    return raw[:2 * end]


def run(cli, samples, silence_after):
    """Seconds from the last sample written to the first line printed (negative when it came
    before), or None."""
    decoder = subprocess.Popen([cli, "decode", "--raw", "--rate", str(RATE), "-"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    piece = int(PIECE_SECONDS * RATE) * 2
    data = bytes(int(LEAD_SECONDS * RATE) * 2) + samples
    start = time.monotonic()
    written = 0
    last_sample_time = None
    line_time = None
    while line_time is None or last_sample_time is None:
        now = time.monotonic()
        if last_sample_time is not None and now - last_sample_time > WAIT_SECONDS:
            break
        due = int((now - start) * RATE) * 2
        if written < len(data) and due > written:
            end = min(len(data), due + piece - due % piece)
            decoder.stdin.write(data[written:end])
            decoder.stdin.flush()
            written = end
            if written == len(data):
                last_sample_time = time.monotonic()
        elif written >= len(data) and silence_after:
            count = due - written
            if count > 0:
                decoder.stdin.write(bytes(count))
                decoder.stdin.flush()
                written += count
        ready, _, _ = select.select([decoder.stdout], [], [], PIECE_SECONDS / 2)
        if ready:
            os.read(decoder.stdout.fileno(), 65536)
            line_time = line_time or time.monotonic()
    decoder.stdin.close()
    decoder.kill()
    decoder.wait()
    if line_time is None or last_sample_time is None:
        return None
    return line_time - last_sample_time


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default="build/release/cli/quorvel-cli")
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    print(f"ms from the last sample written to the line; median / largest of {args.repeats} runs")
    print(f"  {'signal':24}{'audio after it':>18}{'stall':>18}")
    for name, signal_args in SIGNALS:
        samples = signal_samples(args.cli, signal_args)
        row = f"  {name:24}"
        for silence_after in (True, False):
            figures = [run(args.cli, samples, silence_after) for _ in range(args.repeats)]
            if any(f is None for f in figures):
                row += "no line".rjust(18)
                continue
            row += f"{1000 * statistics.median(figures):.0f} / {1000 * max(figures):.0f}".rjust(18)
        print(row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
