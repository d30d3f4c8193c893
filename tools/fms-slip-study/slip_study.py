#!/usr/bin/python3
"""How often quorvel-cli decode reports a wrong FMS status as valid after a slipped bit clock.

Usage: tools/fms-slip-study/slip_study.py [--cli CLI] [--trials N] [--offsets LIST]
                                          [--sync-ones LIST] [--noise SIGMA] [--jobs N]

A telegram whose bits run slower or faster than 1200 bit/s and whose bit sync is short leaves
the receiver little to place its bit clock by. Read one bit early, a frame of the FMS check
code is a valid frame again whenever its last check bit is 0, so a slip shows as a wrong
status "check valid". For every cell (bit rate offset in %, ones of bit sync) this makes
--trials status telegrams of random content with quorvel-cli's own generator
(`status KEY ... --offset P --sync-ones N`), puts receiver noise (white, --noise times full
scale, for --noise-seconds) ahead of each and silence behind it, decodes them and counts:
  sent   the telegram decoded valid exactly as sent,
  wrong  a status reported valid whose frame was not sent (must be 0).
The telegrams of one cell are decoded in batches of --batch from one raw 44.1 kHz file.
A measurement, not a test. Needs Debian's python3 with python3-numpy.
"""

import argparse
import concurrent.futures
import io
import json
import random
import subprocess
import sys
import wave

import numpy as np

RATE = 44100
TAIL_SECONDS = 0.2


def random_status(rng, offset, sync_ones):
    """The generator's arguments for a random status telegram."""
    args = ["status", f"{rng.randrange(16):X}", "--location", f"{rng.randrange(256):02X}",
            "--vehicle", f"{rng.randrange(65536):04X}", "--offset", f"{offset:g}",
            "--sync-ones", str(sync_ones)]
    for flag in ("--to-vehicle", "--no-bk", "--no-tki1", "--no-tki2"):
        if rng.random() < 0.5:
            args.append(flag)
    return args


def make(cli, args):
    """The samples of the signal (-1 to 1) and the frame it carries, as decode prints it."""
    wav = subprocess.run([cli] + args + ["-o", "-"], capture_output=True, check=True).stdout
    with wave.open(io.BytesIO(wav)) as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype=np.uint8)
    clean = subprocess.run([cli, "decode", "--json", "--signals", "fms", "-"], input=wav,
                           capture_output=True, check=True).stdout.decode()
    frames = [json.loads(line)["frame"] for line in clean.splitlines() if line.strip()]
    assert len(frames) == 1, f"{args}: the clean signal decodes to {frames}"
    return (data.astype(np.float64) - 128.0) / 128.0, frames[0]


def batch(job):
    """(sent, wrong) for one batch of telegrams in one file."""
    cli, offset, sync_ones, count, noise, noise_seconds, seed = job
    rng = random.Random(seed)
    noise_rng = np.random.default_rng(seed)
    parts, spans, frames = [], [], []
    start = 0
    for _ in range(count):
        x, frame = make(cli, random_status(rng, offset, sync_ones))
        lead = noise_rng.normal(0.0, noise, int(noise_seconds * RATE))
        part = np.concatenate([lead, x, np.zeros(int(TAIL_SECONDS * RATE))])
        spans.append(((start + len(lead)) / RATE, (start + len(part)) / RATE))
        frames.append(frame)
        parts.append(part)
        start += len(part)
    raw = np.clip(np.round(np.concatenate(parts) * 32767.0), -32768, 32767).astype("<i2")
    out = subprocess.run([cli, "decode", "--raw", "--rate", str(RATE), "--json", "--signals",
                          "fms", "-"], input=raw.tobytes(), capture_output=True, check=True)
    sent = wrong = 0
    for line in out.stdout.decode().splitlines():
        message = json.loads(line)
        if not message.get("valid"):
            continue
        # A telegram is reported from where its preamble begins, a little before its span.
        index = next((i for i, (first, last) in enumerate(spans)
                      if first - 0.05 <= message["time"] < last), None)
        if index is not None and message.get("frame") == frames[index]:
            sent += 1
        else:
            wrong += 1
    return offset, sync_ones, sent, wrong


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default="build/release/cli/quorvel-cli")
    parser.add_argument("--trials", type=int, default=3000, help="telegrams per cell")
    parser.add_argument("--offsets", default="-2,-1.5,-1,-0.5,0,0.5,1,1.5,2",
                        help="bit rate offsets in %%")
    parser.add_argument("--sync-ones", default="4,6,8,10,12", help="ones of bit sync")
    parser.add_argument("--noise", type=float, default=0.3,
                        help="standard deviation of the noise ahead, of full scale")
    parser.add_argument("--noise-seconds", type=float, default=0.3)
    parser.add_argument("--batch", type=int, default=100, help="telegrams per decoded file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=6)
    args = parser.parse_args()

    offsets = [float(o) for o in args.offsets.split(",")]
    ones = [int(n) for n in args.sync_ones.split(",")]
    seeds = random.Random(args.seed)
    jobs = []
    for offset in offsets:
        for sync_ones in ones:
            for first in range(0, args.trials, args.batch):
                jobs.append((args.cli, offset, sync_ones, min(args.batch, args.trials - first),
                             args.noise, args.noise_seconds, seeds.randrange(2 ** 32)))
    table = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for offset, sync_ones, sent, wrong in pool.map(batch, jobs):
            cell = table.setdefault((offset, sync_ones), [0, 0])
            cell[0] += sent
            cell[1] += wrong

    print(f"{args.trials} status telegrams per cell, noise sigma {args.noise:g} of full scale for "
          f"{args.noise_seconds:g} s ahead; cell = sent valid / wrong valid")
    print("  offset % " + "".join(f"{n} ones".rjust(14) for n in ones))
    for offset in offsets:
        print(f"  {offset:+7.1f}  " + "".join(
            f"{table[(offset, n)][0]} / {table[(offset, n)][1]}".rjust(14) for n in ones))
    wrong = sum(cell[1] for cell in table.values())
    print(f"wrong status reported valid: {wrong}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
