#!/usr/bin/python3
"""Decode rates of quorvel-cli decode and of a reference decoder on the same noisy files.

Makes signals with quorvel-cli (statuses in both directions, status with location follow-up,
short and long short texts, ZVEI-1 calls), passes each through a channel (silence around
it, a sample clock off by up to +-1 %, white Gaussian noise at a given SNR), writes raw
signed 16-bit mono at 22050 Hz, and runs both decoders on that file:

  quorvel-cli decode --raw --rate 22050 --json FILE
  multimon-ng -q -t raw -a FMSFSK -a ZVEI1 FILE        (apt-get install multimon-ng)

The reference is used as a black box through its printed lines only. A decode counts when a
message reported valid carries exactly what was sent; a "false valid" is a message reported
valid (check value correct) whose content differs from what was sent, and must stay 0.
The reference decodes the header of a short text, not the text, so the short-text rows
compare header rates, with our full-text rate beside them.

SNR is the mean power of the signal while it sounds over the power of the white noise in
the full band of the 22050 Hz recording (0 to 11025 Hz). Needs numpy (Debian's python3).
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

RAW_RATE = 22050
PAD_SECONDS = 0.25
SIGNAL_RMS = 0.12  # leaves room for the noise in 16 bits down to about -3 dB

# Text characters: ASCII without leading/trailing-space trouble, and code page 1252 letters.
TEXT_ALPHABET = ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?()/+"
                 "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00e9\u20ac")


def bit_reverse4(value):
    return int(f"{value & 0xF:04b}"[::-1], 2)


def check_nibbles(cells):
    """The FMS check value over positions 0 to 9, as positions 10 and 11."""
    r = 0
    for cell in cells[:10]:
        for b in range(4):
            r |= (cell >> b) & 1
            if r & 0x80:
                r ^= 0x45
            r = (r << 1) & 0xFF
    for _ in range(7):
        if r & 0x80:
            r ^= 0x45
        r = (r << 1) & 0xFF
    return [bit_reverse4(r >> 4), bit_reverse4(r & 0xF)]


def frame_hex(cells):
    cells = list(cells[:10])
    return "".join(f"{c:X}" for c in cells + check_nibbles(cells))


def status_cells(status, location, vehicle, flags):
    return [3, 0xD, location >> 4, location & 0xF, vehicle >> 12, (vehicle >> 8) & 0xF,
            (vehicle >> 4) & 0xF, vehicle & 0xF, status, flags]


def text_frames(text_bytes):
    n = len(text_bytes) // 4 + 1
    slots = [(n & 0xF) * 2 & 0xF | (n >> 4) << 4] + list(text_bytes)
    slots += [0x20] * (4 * n - len(slots))
    frames = []
    for k in range(n):
        cells = []
        for slot in slots[4 * k:4 * k + 4]:
            cells += [slot & 0xF, slot >> 4]
        frames.append(frame_hex(cells + [0xA, 0xE]))
    return frames


class Signal:
    """One signal: the quorvel-cli arguments and what a decoder must report."""

    def __init__(self, kind, args, header, follow_up=None, text=None, text_frames=(), tones=None):
        self.kind, self.args, self.header = kind, args, header
        self.follow_up, self.text, self.tones = follow_up, text, tones
        self.sent_frames = {header} | set(text_frames) if header else set()


def random_signal(kind, rng):
    location = rng.randrange(256)
    vehicle = rng.randrange(65536)
    bk, to_vehicle, tki1, tki2 = (rng.random() < 0.5 for _ in range(4))
    flags = bk | to_vehicle << 1 | tki1 << 2 | tki2 << 3
    options = ["--location", f"{location:02X}", "--vehicle", f"{vehicle:04X}"]
    options += [o for o, on in (("--no-bk", not bk), ("--to-vehicle", to_vehicle),
                                ("--no-tki1", not tki1), ("--no-tki2", not tki2)) if on]
    if kind in ("status", "status to vehicle"):
        status = rng.randrange(16)
        if kind == "status to vehicle":
            options = [o for o in options if o != "--to-vehicle"] + ["--to-vehicle"]
            flags |= 2
        return Signal(kind, ["status", f"{status:X}"] + options,
                      frame_hex(status_cells(status, location, vehicle, flags)))
    if kind == "follow-up":
        status, code = rng.randrange(16), rng.randrange(256)
        return Signal(kind, ["status", f"{status:X}", "--follow-up", f"{code:02X}"] + options,
                      frame_hex(status_cells(0xA, location, vehicle, flags)),
                      follow_up=(f"{status:X}", f"{code:02X}"))
    if kind.startswith("text"):
        length = rng.randrange(1, 12) if kind == "text short" else rng.randrange(60, 100)
        text = "".join(rng.choice(TEXT_ALPHABET) for _ in range(length)).strip() or "X"
        text_bytes = text.encode("cp1252")
        # A short text always goes towards the vehicle with TKI1 and TKI2, which text refuses
        # to be told.
        options = [o for o in options if o not in ("--to-vehicle", "--no-tki1", "--no-tki2")]
        return Signal(kind, ["text", text] + options,
                      frame_hex(status_cells(0xA, location, vehicle, flags | 0xE)), text=text,
                      text_frames=text_frames(text_bytes))
    number = f"{rng.randrange(1000):03d}"
    digits = [7, 1] + [int(c) for c in number]
    tones = "71"
    for i in range(2, 5):
        tones += "R" if digits[i] == digits[i - 1] and tones[-1] != "R" else str(digits[i])
    return Signal(kind, ["alarm", number], None, tones=tones)


def make_clean(cli, signal, path):
    subprocess.run([cli] + signal.args + ["-o", path], check=True)
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 1 and w.getnchannels() == 1
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype=np.uint8)
    return (data.astype(np.float64) - 128.0) / 128.0, rate


def resample(x, rate, out_rate, clock_offset):
    """Samples x (at `rate`) as a recorder running at out_rate * (1 + clock_offset) takes them
    and stores them as out_rate: windowed-sinc interpolation, low-passed below the Nyquist."""
    step = rate / (out_rate * (1.0 + clock_offset))
    times = np.arange(0.0, len(x) - 1, step)
    cutoff = 0.9 * min(1.0, out_rate / rate)  # of the input Nyquist frequency
    taps = 32
    base = np.floor(times).astype(np.int64)
    out = np.zeros(len(times))
    for k in range(-taps + 1, taps + 1):
        idx = base + k
        valid = (idx >= 0) & (idx < len(x))
        d = times - idx
        kernel = cutoff * np.sinc(cutoff * d) * (0.5 + 0.5 * np.cos(np.pi * d / taps))
        out[valid] += x[idx[valid]] * kernel[valid]
    return out


def channel(x, rate, snr_db, clock_offset, rng_np):
    y = resample(x, rate, RAW_RATE, clock_offset)
    y *= SIGNAL_RMS / np.sqrt(np.mean(y[np.abs(y) > 1e-3] ** 2))
    power = np.mean(y[np.abs(y) > 1e-3] ** 2)
    pad = np.zeros(int(PAD_SECONDS * RAW_RATE))
    y = np.concatenate([pad, y, pad])
    if snr_db is not None:
        y = y + rng_np.normal(0.0, np.sqrt(power / 10 ** (snr_db / 10.0)), len(y))
    return np.clip(np.round(y * 32767.0), -32768, 32767).astype("<i2").tobytes()


def run_ours(cli, path, raw=True):
    options = ["--raw", "--rate", str(RAW_RATE)] if raw else []
    out = subprocess.run([cli, "decode", "--json", path] + options,
                         capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def run_reference(path):
    with open(path, "rb") as f:
        out = subprocess.run(["multimon-ng", "-q", "-t", "raw", "-a", "FMSFSK", "-a", "ZVEI1", "-"],
                             stdin=f, capture_output=True, text=True, errors="replace").stdout
    fms, zvei = [], []
    for line in out.splitlines():
        m = re.match(r"FMS: ([0-9a-fA-F]{12}) .*CRC correct", line)
        if m:
            fms.append(m.group(1)[::-1].upper())  # it prints the nibbles last position first
        m = re.match(r"ZVEI1: (\S+)", line)
        if m:
            zvei.append(m.group(1).replace("E", "R"))
    return fms, zvei


def score_ours(signal, messages):
    """(decoded, header decoded, false valid, wrong unprotected content)"""
    decoded = header_ok = False
    false_valid = wrong = 0
    for m in messages:
        if m["type"] == "five_tone":
            if m["tones"] == signal.tones:
                decoded = header_ok = True
            else:
                wrong += 1
            continue
        if not m["check_valid"]:
            continue
        if m["frame"] not in signal.sent_frames:
            false_valid += 1
            continue
        header_ok = header_ok or m["frame"] == signal.header
        for frame in m.get("text_frames", []):
            if frame["valid"] and frame["frame"] not in signal.sent_frames:
                false_valid += 1
        if signal.kind == "follow-up" and m["type"] == "fms_status_follow_up":
            if (m["follow_up_key"], m["location_key_code"]) == signal.follow_up:
                decoded = decoded or m["valid"]
            elif m["valid"]:
                wrong += 1
        elif signal.text is not None and m["type"] == "fms_short_text":
            if m["valid"]:
                decoded = decoded or m["text"] == signal.text
                false_valid += m["text"] != signal.text
        elif signal.kind.startswith("status") and m["type"] == "fms_status":
            decoded = decoded or m["frame"] == signal.header
    return decoded, header_ok, false_valid, wrong


def score_reference(signal, fms, zvei):
    if signal.tones is not None:
        ok = signal.tones in zvei
        return ok, ok, 0, sum(t != signal.tones for t in zvei)
    ok = signal.header in fms
    false_valid = sum(f not in signal.sent_frames for f in fms)
    return ok and signal.kind != "follow-up" and signal.text is None, ok, false_valid, 0


def trial(job):
    cli, workdir, index, signal, snr, offset, seed = job
    clean_path = os.path.join(workdir, f"clean{index}.wav")
    raw_path = os.path.join(workdir, f"noisy{index}.raw")
    x, rate = make_clean(cli, signal, clean_path)
    with open(raw_path, "wb") as f:
        f.write(channel(x, rate, snr, offset, np.random.default_rng(seed)))
    ours = score_ours(signal, run_ours(cli, raw_path))
    reference = score_reference(signal, *run_reference(raw_path))
    clean_ours = score_ours(signal, run_ours(cli, clean_path, raw=False)) if snr is None and offset == 0 else None
    os.remove(clean_path)
    os.remove(raw_path)
    return signal.kind, snr, offset, ours, reference, clean_ours


KINDS = ["status", "status to vehicle", "follow-up", "text short", "text long", "zvei"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default="build/decoder-release/cli/quorvel-cli")
    parser.add_argument("--trials", type=int, default=20, help="signals per kind and condition")
    parser.add_argument("--snr", default="none,20,12,9,6,3,0", help="dB; none = no noise")
    parser.add_argument("--offsets", default="-1,-0.5,0,0.5,1", help="sample clock offsets in %%")
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=6)
    args = parser.parse_args()

    snrs = [None if s == "none" else float(s) for s in args.snr.split(",")]
    offsets = [float(o) / 100.0 for o in args.offsets.split(",")]
    kinds = args.kinds.split(",")
    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as workdir:
        jobs = []
        for kind in kinds:
            for snr in snrs:
                for offset in offsets:
                    for _ in range(args.trials):
                        jobs.append((args.cli, workdir, len(jobs), random_signal(kind, rng), snr,
                                     offset, rng.randrange(2 ** 32)))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(trial, jobs))

    table = {}
    for kind, snr, offset, ours, reference, clean in results:
        cell = table.setdefault((kind, snr, offset), [0, 0, 0, 0, 0, 0, 0, 0, 0, 0])
        for i, value in enumerate(ours + reference):
            cell[i] += value
        cell[8] += 1
        if clean is not None:
            cell[9] += clean[0]
    print(f"{args.trials} signals per cell; cell = ours / reference, % decoded exactly\n")
    totals = [0] * 8
    for kind in kinds:
        header = " (header; ours: full text in brackets)" if kind.startswith("text") else ""
        header = " (ours: status and follow-up cells; reference: status)" if kind == "follow-up" else header
        print(f"{kind}{header}")
        print("  SNR dB  " + "".join(f"{o * 100:+.1f}%".rjust(20) for o in offsets))
        for snr in snrs:
            row = f"  {'clean' if snr is None else f'{snr:g}':>6}  "
            for offset in offsets:
                c = table[(kind, snr, offset)]
                n = c[8]
                ours_rate = 100 * (c[1] if kind.startswith("text") or kind == "follow-up" else c[0]) / n
                ref_rate = 100 * c[5] / n
                extra = f"[{100 * c[0] / n:.0f}]" if kind.startswith("text") or kind == "follow-up" else ""
                row += f"{ours_rate:.0f}{extra} / {ref_rate:.0f}".rjust(20)
                for i in range(8):
                    totals[i] += c[i]
            print(row)
        print()
    clean_native = sum(c[9] for k, c in table.items() if k[1] is None and k[2] == 0)
    clean_count = sum(c[8] for k, c in table.items() if k[1] is None and k[2] == 0)
    if clean_count:
        print(f"clean 44.1 kHz files straight from quorvel-cli: ours {clean_native}/{clean_count} decoded")
    print(f"false valid (check value correct, content not sent): ours {totals[2]}, reference {totals[6]}")
    print(f"wrong content without a check value (ZVEI calls, follow-up cells): "
          f"ours {totals[3]}, reference {totals[7]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
