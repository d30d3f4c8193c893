#!/usr/bin/python3
"""How well decode --measure's figures and their stated uncertainties hold in noise.

For each SNR and noise seed, a signal of known figures (an FMS status; a ZVEI-1 call sent
twice with its pause; a call to the sirens with its double tone) is made by the CLI at
-6 dBFS, white Gaussian noise of known power is added over the whole band of the 44100 Hz
recording, and decode --measure --json reads it. Each figure's true error (the reading
against what the generator made) is set against the uncertainty stated beside it: the share
of readings whose error lies within +-U is the coverage (the uncertainties claim about 95 %),
and the 95th percentile of the errors is the figure's accuracy at that SNR.

The SNR is the signal's power against the noise's over the whole band (the decoder's SNR figure
counts the noise in the band it hears, about 7 dB less, and is judged against that): for the double tone,
the noise is that of the call before it (its two tones are 3 dB weaker together). The
generator's 8-bit samples carry a step of noise of their own, counted into the true SNR; its
full scale is 127 steps, 128 for the measurement, so its levels read 0.07 dB below --level.

Usage: tools/measure-accuracy/accuracy.py [QUORVEL_CLI] [SEEDS]
       (default build/release/cli/quorvel-cli, 20 seeds; SNRS="10 20 30 40" to choose)
"""
import array
import concurrent.futures
import json
import math
import os
import random
import subprocess
import sys
import tempfile
import wave

CLI = sys.argv[1] if len(sys.argv) > 1 else "build/release/cli/quorvel-cli"
SEEDS = int(sys.argv[2]) if len(sys.argv) > 2 else 20
SNRS = [float(s) for s in os.environ.get("SNRS", "10 20 30 40").split()]
LEVEL_DBFS = -6.0
RATE = 44100
# The generator's full scale is 127 steps of 128: its levels read this much lower.
LEVEL_SCALE_DB = 20 * math.log10(127 / 128)
STEP = 1 / 128

# name -> (CLI arguments, signal amplitude the SNR is counted against)
SIGNALS = {
    "fms": (["status", "3"], 1.0),
    "call": (["alarm", "123", "--standard"], 1.0),
    "siren": (["alarm", "123", "--call", "--siren", "feuer"], 1.0),
}
ZVEI1_HZ = {"7": 1830.0, "1": 1060.0, "R": 2600.0, "2": 1160.0, "3": 1270.0}


def read_wave(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 1 and w.getframerate() == RATE
        return [(b - 128) / 128 for b in w.readframes(w.getnframes())]


def write_wave(path, samples):
    data = array.array("h", (max(-32768, min(32767, round(x * 32768))) for x in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def decoder_band_share():
    """The share of white noise's power the decoder hears: it decimates 44100 Hz by 4 through a
    Blackman-windowed sinc of 65 taps cut off at 40 % of 11025 Hz, so its SNR figure reads the
    tones against that share of the noise."""
    half, cutoff = 32, 0.4 / 4
    taps = []
    for k in range(2 * half + 1):
        offset = k - half
        x = 2 * cutoff * offset
        sinc = 1.0 if offset == 0 else math.sin(math.pi * x) / (math.pi * x)
        phase = 2 * math.pi * k / (2 * half)
        taps.append(sinc * (0.42 - 0.5 * math.cos(phase) + 0.08 * math.cos(2 * phase)))
    total = sum(taps)
    return sum((t / total) ** 2 for t in taps)


BAND_SHARE = decoder_band_share()


def truths(kind, line, true_snr):
    """The figures the generator made, under their JSON keys, for one message."""
    level = LEVEL_DBFS + LEVEL_SCALE_DB
    if line["type"].startswith("fms"):
        return {"bit_rate": 1200.0, "mark_hz": 1200.0, "space_hz": 1800.0, "twist_db": 0.0,
                "level_dbfs": level, "snr_db": true_snr}
    if line["type"] == "five_tone":
        t = {}
        for i, tone in enumerate(line["tones"]):
            t[f"tone{i + 1}.hz"] = ZVEI1_HZ[tone]
            t[f"tone{i + 1}.ms"] = 70.0
        m = line["measure"]
        for key, value in (("sequence_ms", 350.0), ("pause_ms", 600.0), ("repeat_ms", 350.0)):
            if key in m:
                t[key] = value
        return t
    if line["type"] == "siren":
        each = level - 20 * math.log10(2)  # two tones of half the peak each
        return {"base_hz": 675.0, "upper_hz": 1240.0, "base_level_dbfs": each,
                "upper_level_dbfs": each, "twist_db": 0.0, "duration_ms": 5000.0,
                "after_call_ms": 0.0}
    return {}


def flatten(measure):
    """The measure object's figures and their uncertainties, tones numbered."""
    figures = {}
    for key, value in measure.items():
        if key == "tones":
            for i, tone in enumerate(value):
                for k, v in tone.items():
                    figures[f"tone{i + 1}.{k}"] = v
        else:
            figures[key] = value
    return figures


def trial(kind, snr, seed, clean):
    amplitude = 10 ** ((LEVEL_DBFS + LEVEL_SCALE_DB) / 20)
    sigma = math.sqrt(amplitude ** 2 / 2 / 10 ** (snr / 10))
    true_snr = 10 * math.log10(amplitude ** 2 / 2 / ((sigma ** 2 + STEP ** 2 / 12) * BAND_SHARE))
    rng = random.Random(seed * 1000 + int(snr))
    noisy = [x + rng.gauss(0.0, sigma) for x in clean]
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "noisy.wav")
        write_wave(path, noisy)
        out = subprocess.run([CLI, "decode", "--measure", "--json", path], capture_output=True,
                             text=True).stdout
    results = []
    for line in map(json.loads, out.splitlines()):
        if "measure" not in line:
            continue
        if not line["type"].startswith({"fms": "fms", "call": "five_tone", "siren": "siren"}[kind]):
            continue
        figures = flatten(line["measure"])
        for key, true in truths(kind, line, true_snr).items():
            if key in figures and key + "_uncertainty" in figures:
                results.append((key, abs(figures[key] - true), figures[key + "_uncertainty"]))
    return results


def main():
    cells = {}
    with tempfile.TemporaryDirectory() as work:
        cleans = {}
        for kind, (args, _) in SIGNALS.items():
            path = os.path.join(work, kind + ".wav")
            subprocess.run([CLI, *args, "--level", str(LEVEL_DBFS), "-o", path], check=True)
            cleans[kind] = read_wave(path)
        jobs = {}
        with concurrent.futures.ProcessPoolExecutor(max_workers=6) as pool:
            for kind in SIGNALS:
                for snr in SNRS:
                    for seed in range(1, SEEDS + 1):
                        jobs[pool.submit(trial, kind, snr, seed, cleans[kind])] = (kind, snr)
            for job in concurrent.futures.as_completed(jobs):
                kind, snr = jobs[job]
                for key, error, stated in job.result():
                    cells.setdefault((kind, key), {}).setdefault(snr, []).append((error, stated))
    print(f"{SEEDS} seeds a cell; each cell: coverage (errors within the stated +-U) / "
          "95th percentile of the true error / median stated U")
    print(f"{'signal':6} {'figure':20}" + "".join(f"{f'{s:g} dB':>26}" for s in SNRS))
    for (kind, key), by_snr in sorted(cells.items()):
        row = f"{kind:6} {key:20}"
        for snr in SNRS:
            found = by_snr.get(snr, [])
            if not found:
                row += f"{'-':>26}"
                continue
            errors = sorted(e for e, _ in found)
            stated = sorted(u for _, u in found)
            covered = sum(1 for e, u in found if e <= u + 1e-9)
            p95 = errors[min(len(errors) - 1, math.ceil(0.95 * len(errors)) - 1)]
            row += f"{f'{covered}/{len(found)} {p95:.3g} {stated[len(stated) // 2]:.3g}':>26}"
        print(row)


if __name__ == "__main__":
    main()
