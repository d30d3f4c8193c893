#!/usr/bin/env python3
"""The big outside check of the POCSAG encoder: random transmissions made by quorvel-cli,
decoded by multimon-ng from the distribution and by quorvel-cli decode, compared with what
was sent.

Each case is one transmission of 1 to 4 calls: RICs over the whole range 0 to 2097151
(so every frame position), every sub-address, numeric, alphanumeric (with the German
letters) and tone-only calls, texts of 0 to 80 characters, at a random bit rate and
polarity. The 44.1 kHz WAVE file goes through sox to the raw 16-bit 22050 Hz that
multimon-ng reads:

  sox -v 0.8 FILE -t raw -r 22050 -e signed -b 16 -c 1 -
  multimon-ng -q -c -a POCSAG512 -a POCSAG1200 -a POCSAG2400 -C DE -f alpha|numeric [-i] -t raw -

multimon-ng is run once reading texts as alphanumeric and once as numeric (the air does not
say which a call is; a pager knows it from its programming) and each call is compared in
the reading of its type. Its fill of a text (<EOT>), the spaces that fill digits and the
brackets it shows for the numeric specials ")" and "(" are taken back to what was sent.

Needs: multimon-ng, sox (tools/install-deps.sh). Usage, from the repository root after a
build:

  tools/pocsag-sweep/pocsag_sweep.py [--cases N] [--seed S] [--cli build/debug/cli/quorvel-cli]

Prints every mismatch and a summary; exits 1 when there was any.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

RATES = (512, 1200, 2400)
ALPHA = ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
         " !\"#$%&'()*+,-./:;<=>?@^_`" + "ÄÖÜäöüß")
NUMERIC = "0123456789 U-)("


def random_text(rng, alphabet):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 80)))


def random_call(rng, kind):
    ric = rng.choice([0, 2097151, rng.randint(0, 2097151), rng.randint(0, 2097151)])
    call = {"ric": ric, "function": rng.randint(0, 3), "type": kind, "text": ""}
    if kind == "numeric":
        # Trailing spaces are the fill of a numeric message; they do not come back.
        call["text"] = random_text(rng, NUMERIC).rstrip(" ")
    elif kind == "alphanumeric":
        call["text"] = random_text(rng, ALPHA)
    return call


def address(call):
    return "%d%s" % (call["ric"], "ABCD"[call["function"]])


# The first call takes the type of the command (--numeric, --tone-only or neither); the
# further calls (--next) are of that type or tone-only.
def make_command(cli, calls, kind, rate, invert, path):
    args = [cli, "pocsag", "--rate", str(rate), "-o", path]
    if calls[0]["type"] == "tone-only":
        args.append("--tone-only")
    elif kind == "numeric":
        args.append("--numeric")
    if invert:
        args.append("--invert")
    for call in calls[1:]:
        args += ["--next", address(call) + ("" if call["type"] == "tone-only" else "=" + call["text"])]
    args += ["--", address(calls[0])]
    if calls[0]["type"] != "tone-only":
        args.append(calls[0]["text"])
    return args


def multimon(raw, invert, mode):
    args = ["multimon-ng", "-q", "-c", "-a", "POCSAG512", "-a", "POCSAG1200", "-a", "POCSAG2400",
            "-C", "DE", "-f", mode, "-t", "raw"] + (["-i"] if invert else []) + ["-"]
    out = subprocess.run(args, input=raw, capture_output=True).stdout.decode("utf-8", "replace")
    heard = []
    for line in out.splitlines():
        if not line.startswith("POCSAG") or "Address:" not in line:
            continue
        rate = int(line[6:line.index(":")])
        ric = int(line.split("Address:")[1].split()[0])
        function = int(line.split("Function:")[1].split()[0])
        text = ""
        if "Alpha:   " in line:
            text = line.split("Alpha:   ", 1)[1]
            while text.endswith("<EOT>"):
                text = text[:-5]
        elif "Numeric: " in line:
            text = line.split("Numeric: ", 1)[1].rstrip(" ").replace("]", ")").replace("[", "(")
        heard.append({"rate": rate, "ric": ric, "function": function, "text": text})
    return heard


def check(cli, rng, workdir):
    kind = rng.choice(["numeric", "alphanumeric"])
    calls = [random_call(rng, rng.choice([kind, kind, "tone-only"])) for _ in range(rng.randint(1, 4))]
    if calls[0]["type"] == "tone-only":
        calls = [call for call in calls if call["type"] == "tone-only"]
    rate = rng.choice(RATES)
    invert = rng.random() < 0.5
    wav = os.path.join(workdir, "sweep.wav")
    made = subprocess.run(make_command(cli, calls, kind, rate, invert, wav), capture_output=True)
    if made.returncode != 0:
        return ["quorvel-cli pocsag failed: " + made.stderr.decode()]
    raw = subprocess.run(["sox", "-q", "-v", "0.8", wav, "-t", "raw", "-r", "22050", "-e", "signed",
                          "-b", "16", "-c", "1", "-"], capture_output=True, check=True).stdout
    readings = {mode: multimon(raw, invert, mode) for mode in ("alpha", "numeric")}
    decoded = [json.loads(line) for line in
               subprocess.run([cli, "decode", "--json", wav], capture_output=True).stdout.decode().splitlines()]
    faults = []
    for mode, heard in readings.items():
        if len(heard) != len(calls):
            faults.append("multimon-ng (%s) heard %d calls of %d" % (mode, len(heard), len(calls)))
    if len(decoded) != len(calls):
        faults.append("decode heard %d calls of %d" % (len(decoded), len(calls)))
    for i, call in enumerate(calls):
        reading = readings["numeric" if call["type"] == "numeric" else "alpha"]
        if i < len(reading):
            got = reading[i]
            want = {"rate": rate, "ric": call["ric"], "function": call["function"], "text": call["text"]}
            if got != want:
                faults.append("multimon-ng: sent %r, heard %r" % (want, got))
        if i < len(decoded):
            got = decoded[i]
            seen = (got["bit_rate"], got["inverted"], got["ric"], "ABCD".index(got["function"]),
                    got["message_type"], got["text"], got["valid"])
            sent = (rate, invert, call["ric"], call["function"], call["type"], call["text"], True)
            if seen != sent:
                faults.append("decode: sent %r, heard %r" % (sent, seen))
    return [("%s: " % " ".join(make_command(cli, calls, kind, rate, invert, "F")[1:])) + f for f in faults]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cases", type=int, default=500)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cli", default="build/debug/cli/quorvel-cli")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for _ in range(args.cases):
            faults = check(args.cli, rng, workdir)
            failed += 1 if faults else 0
            for fault in faults:
                print(fault)
    print("%d cases, %d with a mismatch" % (args.cases, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
