#!/usr/bin/python3
"""Compares our decode rates in robustness tables of two builds, cell by cell.

  compare.py BEFORE.txt [BEFORE.txt ...] -- AFTER.txt [AFTER.txt ...]

Each side may be several tables of the same conditions (runs with other --seed values): their
cells are pooled, so that a cell of 20 signals per table counts 20 times the number of tables.
Prints every cell in which our rate differs (the header or status, and the whole message in
brackets where the table has it), then how many cells are better and how many worse. The
reference decoder's rates are the same on both sides (the same files) and are left out.
"""

import re
import sys


def read_table(path):
    """{(kind, SNR, clock offset): (signals, ours, ours whole)} of one table."""
    cells, kind, trials, offsets = {}, None, None, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            found = re.match(r"^(\d+) signals per cell", line)
            if found:
                trials = int(found.group(1))
                continue
            if re.match(r"^[a-z]", line) and not line.startswith(("clean", "false", "wrong")):
                kind = line.split(" (")[0].strip()
                continue
            if line.lstrip().startswith("SNR dB"):
                offsets = line.split()[2:]
                continue
            row = re.match(r"^\s+(clean|-?\d+(?:\.\d+)?)\s+(\d.*)$", line)
            if row and kind:
                for column, (ours, whole) in enumerate(
                        re.findall(r"(\d+)(?:\[(\d+)\])?\s*/\s*\d+", row.group(2))):
                    cells[(kind, row.group(1), offsets[column])] = (
                        trials, trials * int(ours) / 100, trials * int(whole or ours) / 100)
    return cells


def pooled(paths):
    total = {}
    for path in paths:
        for key, (signals, ours, whole) in read_table(path).items():
            cell = total.setdefault(key, [0, 0.0, 0.0])
            cell[0] += signals
            cell[1] += ours
            cell[2] += whole
    return total


def main():
    if "--" not in sys.argv[1:]:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    split = sys.argv.index("--")
    before, after = pooled(sys.argv[1:split]), pooled(sys.argv[split + 1:])
    better = worse = 0
    for key in before:
        if key not in after:
            continue
        (n1, ours1, whole1), (n2, ours2, whole2) = before[key], after[key]
        rates1 = (100 * ours1 / n1, 100 * whole1 / n1)
        rates2 = (100 * ours2 / n2, 100 * whole2 / n2)
        if rates1 == rates2:
            continue
        verdict = ("worse" if rates2[0] < rates1[0] or rates2[1] < rates1[1] else "better")
        better += verdict == "better"
        worse += verdict == "worse"
        kind, snr, offset = key
        print(f"{verdict:6}  {kind:18} SNR {snr:>5}  clock {offset:>5}:  "
              f"{rates1[0]:5.1f}[{rates1[1]:5.1f}] -> {rates2[0]:5.1f}[{rates2[1]:5.1f}] %  "
              f"({n1} / {n2} signals)")
    print(f"{better} cells better, {worse} worse, the rest equal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
