#!/usr/bin/python3
"""POCSAG calls in heavy white noise: how many decode as sent, how many are reported valid with
content that was not sent (the false alarms a pager monitor must never show), how many are
reported as not valid. The noise covers the whole band of a 22050 Hz recording; the SNR is the
signal's power against the noise's over that band.

Usage: tools/pocsag-noise/noise_study.py [QUORVEL_CLI] [TRIALS]
       (default build/release/cli/quorvel-cli, 50 trials a cell)
Needs sox and Debian's python3-numpy.
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

CLI = sys.argv[1] if len(sys.argv) > 1 else "build/release/cli/quorvel-cli"
TRIALS = int(sys.argv[2]) if len(sys.argv) > 2 else 50
RATE = 22050
CALLS = [("1234567A", "Probealarm", []), ("1835507C", "0815", ["--numeric"]),
         ("2000001B", "RD 1 Notfall Hauptstr. 12", [])]
CELLS = {512: [-12, -9, -6, -3, 0, 3, 6, 9], 1200: [-9, -6, -3, 0, 3, 6, 9],
         2400: [-6, -3, 0, 3, 6, 9]}
if os.environ.get("CELLS"):
    CELLS = json.loads(os.environ["CELLS"], object_hook=lambda d: {int(k): v for k, v in d.items()})


def clean_signal(work, rate, ric, text, extra):
    wav = os.path.join(work, "clean.wav")
    subprocess.run([CLI, "pocsag", ric, text, "--rate", str(rate), "-o", wav] + extra, check=True)
    raw = subprocess.run(["sox", wav, "-r", str(RATE), "-b", "16", "-e", "signed", "-t", "raw",
                          "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<i2").astype(np.float64)


def decode(work, samples):
    path = os.path.join(work, "noisy.raw")
    np.clip(samples, -32768, 32767).astype("<i2").tofile(path)
    out = subprocess.run([CLI, "decode", "--json", "--signals", "pocsag", "--raw", "--rate",
                          str(RATE), path], capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def main():
    print("rate  SNR dB  as sent  wrong valid  not valid (of %d)" % TRIALS)
    with tempfile.TemporaryDirectory() as work:
        for rate, snrs in CELLS.items():
            for snr in snrs:
                good = wrong = doubtful = 0
                for trial in range(TRIALS):
                    ric, text, extra = CALLS[trial % len(CALLS)]
                    signal = clean_signal(work, rate, ric, text, extra) if trial < len(CALLS) \
                        else signals[trial % len(CALLS)]
                    if trial < len(CALLS):
                        signals = signals if trial else {}
                        signals[trial] = signal
                    active = signal[np.abs(signal) > 1.0]
                    power = np.mean(active ** 2) if active.size else 1.0
                    rng = np.random.default_rng(rate * 1000 + (snr + 50) * 100 + trial)
                    noise = rng.normal(0.0, np.sqrt(power / 10 ** (snr / 10)), signal.size)
                    pad = rng.normal(0.0, np.sqrt(power / 10 ** (snr / 10)), RATE // 2)
                    noisy = np.concatenate([pad, signal + noise, pad])
                    sent = False
                    for m in decode(work, noisy):
                        if m.get("type") != "pocsag":
                            continue
                        same = (m["ric"] == int(ric[:-1]) and m["function"] == ric[-1] and
                                m["text"] == text)
                        if not m["valid"]:
                            doubtful += 1
                            if os.environ.get("SHOW_WRONG") and same:
                                print("    doubtful but right:", json.dumps(m), file=sys.stderr)
                        elif same:
                            sent = True
                        else:
                            wrong += 1
                            if os.environ.get("SHOW_WRONG"):
                                print("    wrong:", json.dumps(m, ensure_ascii=False), "sent",
                                      ric, text, file=sys.stderr)
                    good += sent
                print("%4d  %6d  %7d  %11d  %9d" % (rate, snr, good, wrong, doubtful), flush=True)


if __name__ == "__main__":
    main()
