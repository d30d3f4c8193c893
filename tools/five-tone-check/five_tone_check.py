#!/usr/bin/python3
"""Every five-tone call quorvel-cli makes, decoded by the field's reference decoder.

For each five-tone standard (ZVEI1, ZVEI2, ZVEI3, DZVEI, CCIR, EEA) makes the calls of all
1000 alarm numbers 000 to 999 (7 1 and the three digits, a digit equal to the tone before it
sent as the repeat tone) with

  quorvel-cli alarm NUMBER --tones STANDARD -o -

puts them one after the other into one raw signed 16-bit mono file at 22050 Hz (sox does the
resampling) and runs

  multimon-ng -q -t raw -c -a STANDARD FILE          (apt-get install multimon-ng sox)

on it. The reference prints the repeat tone as "E" in every standard. A call counts when the
reference prints exactly the five tones sent, in order; the script lists every call that
does not, and with --ours also runs `quorvel-cli decode --tones STANDARD` on the same file
and counts its calls the same way. --extra adds alarm options (the on-air layout, a siren
double tone, stress options) to every call. Exit status 0 when every call of every standard decoded.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

STANDARDS = ["ZVEI1", "ZVEI2", "ZVEI3", "DZVEI", "CCIR", "EEA"]
REPEAT = 10
RAW_RATE = 22050


def tone_digits(number):
    digits = [7, 1] + [int(c) for c in number]
    for p in range(1, 5):
        if digits[p] == digits[p - 1]:
            digits[p] = REPEAT
    return digits


def tone_text(digits):
    return "".join("E" if d == REPEAT else str(d) for d in digits)


def wave_samples(cli, number, standard, extra):
    out = subprocess.run([cli, "alarm", number, "--tones", standard, "-o", "-"] + extra,
                         capture_output=True, check=True).stdout
    return out[44:]


def raw_file(cli, standard, numbers, extra, directory):
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        pieces = list(pool.map(lambda n: wave_samples(cli, n, standard, extra), numbers))
    unsigned = f"{directory}/{standard}.u8"
    raw = f"{directory}/{standard}.raw"
    with open(unsigned, "wb") as f:
        f.write(b"".join(pieces))
    subprocess.run(["sox", "-D", "-t", "raw", "-r", "44100", "-e", "unsigned", "-b", "8", "-c", "1",
                    unsigned, "-t", "raw", "-r", str(RAW_RATE), "-e", "signed", "-b", "16", raw],
                   check=True)
    return raw


def reference_calls(standard, raw):
    out = subprocess.run(["multimon-ng", "-q", "-t", "raw", "-c", "-a", standard, raw],
                         capture_output=True, text=True, errors="replace").stdout
    # A double tone after the repeat comes out as one more character on the repeat's line.
    return [m.group(1)[:5] for m in re.finditer(rf"^{standard}: (\S+)", out, re.M)]


def our_calls(cli, standard, raw):
    out = subprocess.run([cli, "decode", "--raw", "--rate", str(RAW_RATE), "--tones", standard,
                          "--json", raw], capture_output=True, text=True).stdout
    calls = []
    for line in out.splitlines():
        message = json.loads(line)
        if message.get("type") == "five_tone":
            calls.append(message["tones"].replace(" ", "").replace("R", "E"))
    return calls


def compare(name, sent, heard):
    missing = [call for call in sent if call not in heard]
    extra = len(heard) - len(sent)
    ok = heard == sent
    print(f"  {name}: {len(heard)} calls heard of {len(sent)}, "
          f"{'all exact' if ok else f'{len(missing)} missing, {extra:+d} lines'}")
    for call in missing[:10]:
        print(f"    not heard: {call}")
    return ok


ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEFAULT_CLI = os.path.join(ROOT, "build", "release", "cli", "quorvel-cli")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default=DEFAULT_CLI)
    parser.add_argument("--standards", nargs="*", default=STANDARDS)
    parser.add_argument("--ours", action="store_true", help="also decode with quorvel-cli")
    parser.add_argument("--extra", default="",
                        help='further alarm options, e.g. "--call --siren feuer" (the reference '
                             'then hears each call twice)')
    args = parser.parse_args()
    if not os.path.exists(args.cli):
        if args.cli != DEFAULT_CLI:
            parser.error(f"{args.cli} does not exist")
        # The default program is the release preset's: built here when it is not there yet.
        print(f"building {DEFAULT_CLI} (preset release)", file=sys.stderr)
        for command in (["cmake", "--preset", "release"],
                        ["cmake", "--build", "--preset", "release", "--target", "quorvel-cli"]):
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL, cwd=ROOT)
    extra = args.extra.split()
    heard_per_call = 2 if "--call" in extra or "--siren" in extra else 1

    numbers = [f"{n:03d}" for n in range(1000)]
    all_ok = True
    with tempfile.TemporaryDirectory() as directory:
        for standard in args.standards:
            sent = [tone_text(tone_digits(n)) for n in numbers for _ in range(heard_per_call)]
            raw = raw_file(args.cli, standard, numbers, extra, directory)
            print(standard)
            all_ok &= compare("multimon-ng", sent, reference_calls(standard, raw))
            if args.ours:
                all_ok &= compare("quorvel-cli decode", sent, our_calls(args.cli, standard, raw))
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main())
