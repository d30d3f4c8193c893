#!/usr/bin/python3
"""How soon quorvel-cli decode prints a message after its last bit, from outside.

Usage: tools/decoder-latency/latency.py [--cli CLI] [--repeats N]

A receiver's audio arrives in real time, and a squelch-gated pipe writes nothing while the
squelch is closed. For each signal this writes raw 16-bit samples at 22050 Hz to the
decoder's standard input in 2 ms pieces, paced by the clock, and notes when each line
comes out, measured from the moment the signal's last sample was written:

  audio  the signal, then silence written on in real time: the audio written after the
         last sample by the time the line came (the pieces make it a little more than the
         decoder needed, by up to 2 ms);
  stall  the signal, then nothing at all while the pipe stays open: the time by the clock.

Each signal is decoded twice: listening for its own family alone (--signals) and for every
family, as decode does by default. Where a family's format shows a message complete only after
it, the line is measured from that point: a POCSAG message from the end of the codeword after
its last one, and the five-tone call, whose end is known only once no sixth tone follows, from
its last tone. The table gives the median and the largest figure over --repeats runs. A
measurement, not a test: a loaded machine adds its own delays.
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

# The POCSAG call to RIC 1234567 at 1200 bit/s: 576 bits of preamble, the sync word and a
# batch (the address in its last frame), then the second batch's sync word, the three last
# codewords of "Probealarm" and the idle codeword that shows the message over.
POCSAG_SHOWN_COMPLETE_BITS = 576 + 32 + 16 * 32 + 32 + 4 * 32

# (name, its family for --signals, the arguments that make it, the start of its line, the
# bits at 1200 bit/s after which it is complete, or None for its last sound).
SIGNALS = [
    ("status", "fms", ["status", "3"], "FMS", None),
    ("status with follow-up", "fms", ["status", "5", "--follow-up", "21"], "FMS", None),
    ("short text", "fms", ["text", "Einsatz beendet"], "FMS", None),
    ("five-tone call", "five-tone", ["alarm", "123"], "ZVEI1", None),
    ("siren", "siren", ["alarm", "123", "--siren", "feuer"], "siren", None),
    ("POCSAG call", "pocsag", ["pocsag", "1234567", "Probealarm", "--rate", "1200"], "POCSAG",
     POCSAG_SHOWN_COMPLETE_BITS),
]


def signal_samples(cli, args, complete_bits):
    """The signal as raw s16 bytes at RATE, by way of quorvel-cli and sox, up to its last sound
    (a five-tone call's pause after the tones left out), or up to `complete_bits`."""
    wav = subprocess.run([cli] + args + ["-o", "-"], capture_output=True, check=True).stdout
    raw = subprocess.run(["sox", "-t", "wav", "-", "-r", str(RATE), "-b", "16", "-e", "signed",
                          "-t", "raw", "-"], input=wav, capture_output=True, check=True).stdout
    if complete_bits is not None:
        return raw[:2 * round(complete_bits * RATE / 1200)]
    end = len(raw) // 2
    while end > 0 and abs(int.from_bytes(raw[2 * end - 2:2 * end], "little", signed=True)) < 300:
        end -= 1
    return raw[:2 * end]


def run(cli, samples, silence_after, families, line_start):
    """Seconds from the last sample written to the first line that names `line_start`
    (negative when it came before), or None: with `silence_after`, seconds of the audio
    written after it by then, otherwise by the clock."""
    command = [cli, "decode", "--raw", "--rate", str(RATE), "-"]
    if families:
        command += ["--signals", families]
    decoder = subprocess.Popen(command,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    piece = int(PIECE_SECONDS * RATE) * 2
    data = bytes(int(LEAD_SECONDS * RATE) * 2) + samples
    start = time.monotonic()
    written = 0
    last_sample_time = None
    line_time = None
    output = b""
    audio_after = None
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
            output += os.read(decoder.stdout.fileno(), 65536)
            lines = output.decode(errors="replace").split("\n")[:-1]
            if any(line.split("  ")[1:2] and line.split("  ")[1].startswith(line_start)
                   for line in lines):
                if line_time is None:
                    line_time = time.monotonic()
                    audio_after = (written - len(data)) / 2 / RATE
    decoder.stdin.close()
    decoder.kill()
    decoder.wait()
    if line_time is None or last_sample_time is None:
        return None
    return audio_after if silence_after else line_time - last_sample_time


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default="build/release/cli/quorvel-cli")
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    print("ms of audio after the last sample written, and by the clock at a stall, until the "
          f"line came; median / largest of {args.repeats} runs")
    print(f"  {'':24}{'its family alone':>36}{'every family':>36}")
    print(f"  {'signal':24}" + f"{'audio after it':>18}{'stall':>18}" * 2)
    for name, family, signal_args, line_start, complete_bits in SIGNALS:
        samples = signal_samples(args.cli, signal_args, complete_bits)
        row = f"  {name:24}"
        for families in (family, None):
            for silence_after in (True, False):
                figures = [run(args.cli, samples, silence_after, families, line_start)
                           for _ in range(args.repeats)]
                if any(f is None for f in figures):
                    row += "no line".rjust(18)
                    continue
                row += (f"{1000 * statistics.median(figures):.0f} / "
                        f"{1000 * max(figures):.0f}").rjust(18)
        print(row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
