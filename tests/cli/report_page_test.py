#!/usr/bin/env python3
"""The test report as a person sees it, in a real browser with the network cut off.

usage: [REPORT_TEST_OUTPUT=DIR] report_page_test.py QUORVEL_CLI

Makes two recordings with the CLI (and sox where the generator has no option for a fault):
one of known good content (a status and its acknowledgement, a location follow-up, a 99-character short text, a CCIR
call with its repeat and a siren double tone, a POCSAG call) and one of known faults (1212 Bd,
the 1800 Hz tone 6 dB down, tones of 60 ms, a siren 8 Hz off). For each, decode --report
writes the page, which headless Chromium opens, screenshots and prints to PDF. Checked: the
page asks for nothing from the network (the browser's network log) and logs no script error; the PDF is A4 with the expected number of pages and no
block split across two; the data read back from the page equals decode --measure --json; the
faults fail exactly their figures, in the tables and on the charts.
"""

import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

CLI = sys.argv[1] if len(sys.argv) > 1 else sys.exit(__doc__)
CHROMIUM = shutil.which("chromium") or sys.exit("chromium is not installed")
TEXT_99 = ("Einsatz Brand Wohnhaus Musterstr. 12, 2. OG, Personen vermisst. "
           "Anfahrt ueber Nordring, Kraefte fol")
assert len(TEXT_99) == 99
# The good recording prints on this many A4 pages: the header and its summary, then the nine
# blocks, each whole on its page (see the layout check below).
GOOD_PAGES = 7

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(*args, **kwargs):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kwargs)


def page_requests(net_log):
    """The URLs other than files that the page asked for, from the browser's network log. The
    browser's own services (updates, accounts) go out too, but not on behalf of a file:// page."""
    with open(net_log) as f:
        text = f.read()
    try:
        log = json.loads(text)
    except json.JSONDecodeError:  # the browser may stop before it closes the list
        log = json.loads(text.rstrip().rstrip(",") + "]}")
    # A request's events share its source id; one of them names the page it is made for.
    ids = {e["source"]["id"] for e in log["events"]
           if e.get("params", {}).get("network_isolation_key", "").startswith("file://")}
    requests = set()
    for event in log["events"]:
        url = event.get("params", {}).get("url", "")
        if event["source"]["id"] in ids and url and not url.startswith("file:"):
            requests.add(url)
    return requests


def chromium(work, *args):
    """Runs headless Chromium with the network cut off; fails the test on any script error or
    any request the page makes."""
    net_log = f"{work}/net-log.json"
    flags = ["--headless", "--disable-gpu", f"--user-data-dir={work}/profile",
             "--proxy-server=127.0.0.1:9", "--host-resolver-rules=MAP * ~NOTFOUND",
             f"--log-net-log={net_log}", "--enable-logging=stderr", "--v=0"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    result = subprocess.run([CHROMIUM, *flags, *args], capture_output=True, text=True,
                            timeout=120)
    check(result.returncode == 0, f"chromium {args[0]} exited {result.returncode}")
    errors = [line for line in result.stderr.splitlines()
              if ":CONSOLE" in line or "Uncaught" in line]
    check(not errors, f"the browser logged {errors}")
    requests = page_requests(net_log)
    check(not requests, f"the page asked the network for {sorted(requests)}")
    return result


def generate(work, name, *args):
    path = f"{work}/{name}.wav"
    run(CLI, *args, "-o", path)
    return path


def join(work, name, parts):
    """The parts one after the other at 44.1 kHz, with half a second of silence around each."""
    silence = f"{work}/silence.wav"
    if not os.path.exists(silence):
        run("sox", "-n", "-r", "44100", "-b", "16", "-c", "1", silence, "trim", "0", "0.5")
    path = f"{work}/{name}.wav"
    files = [silence]
    for part in parts:
        files += [part, silence]
    run("sox", *files, "-r", "44100", "-b", "16", "-c", "1", path)
    return path


class PageReader(html.parser.HTMLParser):
    """The blocks of a report as the browser's DOM holds them: each block's data, its table
    rows that fail, and the classes drawn in each of its charts."""

    def __init__(self):
        super().__init__()
        self.data = {}
        self.failing_rows = {}
        self.measured = {}
        self.chart_classes = {}
        self.external = []
        self._block = None
        self._chart = None
        self._script = None
        self._row_fails = False
        self._cell = 0
        self._row_name = ""

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        for key in ("src", "href"):
            if a.get(key) and not a[key].startswith("#"):
                self.external.append(a[key])
        if tag == "link":
            self.external.append(a.get("href", "link"))
        if tag == "section" and "block" in classes:
            self._block = a["id"]
            self.failing_rows[self._block] = []
            self.measured[self._block] = []
        elif tag == "svg" and "chart" in classes:
            self._chart = a["id"]
            self.chart_classes[self._chart] = set()
        elif self._chart and "class" in a:
            self.chart_classes[self._chart].add(a["class"])
        elif tag == "script":
            self._script = a.get("id", "") if a.get("type") == "application/json" else "code"
            if self._script == "code":
                self.external.append("script")
        elif tag == "tr" and self._block:
            self._row_fails = "fail" in classes
            self._cell = 0
        elif tag == "td" and self._block:
            self._cell += 1

    def handle_endtag(self, tag):
        if tag == "svg":
            self._chart = None
        elif tag == "script":
            self._script = None
        elif tag == "section":
            self._block = None

    def handle_data(self, data):
        if self._script and self._script.startswith("data-"):
            self.data[self._script[5:]] = self.data.get(self._script[5:], "") + data
        elif self._block and self._row_fails and self._cell == 1 and data.strip():
            self.failing_rows[self._block].append(data.strip())
        if self._block and not self._chart and self._cell == 2 and data.strip():
            self.measured[self._block].append(data.strip())


def stated_uncertainties(measure):
    """Every uncertainty of a --measure --json object, as the report shows it (durations in s)."""
    found = []
    for key, value in measure.items():
        if key == "tones":
            found += [v for tone in value for k, v in tone.items() if k.endswith("_uncertainty")]
        elif key.endswith("_uncertainty"):
            found.append(value / 1000 if key == "duration_ms_uncertainty" else value)
    return sorted(found)


def open_report(work, name, decode_args, expected_pages):
    """Writes the report of `decode_args`, opens it in the browser, checks what every report
    must hold and returns what was read back, and the JSON lines, in order."""
    report = f"{work}/{name}.html"
    run(CLI, "decode", *decode_args, "--report", report, "--unit", "HRT 4711 <Fw 1/44-1>",
        "--tester", "A. Prüfer")
    lines = [json.loads(line) for line in
             run(CLI, "decode", *decode_args, "--measure", "--json").stdout.splitlines()]
    # A telegram that went unanswered once is no exchange, and the report leaves it out.
    lines = [l for l in lines if l["type"] != "fms_handshake" or l["acknowledged"] or l["repeat"]]
    url = "file://" + report
    dom = chromium(work, "--dump-dom", url)
    shot = f"{work}/{name}-first-block.png"
    # The fragment scrolls the first block to the top of the window.
    chromium(work, "--screenshot=" + shot, "--window-size=900,1250", "--hide-scrollbars",
             url + "#m1")
    pdf = f"{work}/{name}.pdf"
    chromium(work, "--print-to-pdf=" + pdf, "--no-pdf-header-footer", url)
    check(os.path.getsize(shot) > 20000, f"{name}: the screenshot is empty")

    page = PageReader()
    page.feed(dom.stdout)
    check(not page.external, f"{name}: the page refers to {page.external}")
    check(len(page.data) == len(lines),
          f"{name}: {len(page.data)} blocks for {len(lines)} messages")
    blocks = []
    for n, line in enumerate(lines, start=1):
        data = json.loads(page.data.get(str(n), "null"))
        check(data is not None and data["message"] == line,
              f"{name}: block {n} holds other figures than --measure --json:\n{data and data['message']}\n{line}")
        blocks.append(data)
        # Each figure's uncertainty in the block's table, as the JSON line states it.
        shown = sorted(float(u) for cell in page.measured.get(f"m{n}", [])
                       for u in re.findall(r"± ([0-9.]+)", cell))
        check(shown == stated_uncertainties(line.get("measure", {})),
              f"{name}: block {n} shows the uncertainties {shown}, the JSON line "
              f"{stated_uncertainties(line.get('measure', {}))}")

    info = run("pdfinfo", pdf).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    check(pages == expected_pages, f"{name}: {pages} pages printed, {expected_pages} expected")
    check(re.search(r"Page size:\s+595(\.\d+)? x 842", info) or "(A4)" in info,
          f"{name}: not printed on A4: {info}")
    # No block cut by a page break: each block's heading and the last chart title of the
    # block fall on the same page.
    texts = [run("pdftotext", "-f", str(p), "-l", str(p), "-layout", pdf, "-").stdout
             for p in range(1, pages + 1)]
    for n, data in enumerate(blocks, start=1):
        heading = re.compile(rf"^\s*{n}\. (FMS|Five-tone|Siren|POCSAG|Handshake) at ", re.M)
        on = [p for p, text in enumerate(texts) if heading.search(text)]
        check(len(on) == 1, f"{name}: heading of block {n} found on pages {on}")
        if len(on) == 1:
            after = texts[on[0]][heading.search(texts[on[0]]).end():]
            nxt = re.search(rf"^\s*{n + 1}\. \w", after, re.M)
            body = after[:nxt.start()] if nxt else after
            check(LAST_CHART_TITLE[family(data["message"])] in body,
                  f"{name}: block {n} does not end on the page it begins on")
    return page, blocks, lines


# The title of the last chart of each kind of block: where a block ends on paper.
LAST_CHART_TITLE = {
    "fms": "Bit timing against a 1200 Bd clock",
    "five_tone": "against its limit",
    "siren": "Duration against its limit",
    "pocsag": "Bits corrected per codeword",
    "fms_handshake": "Attempts and acknowledgement",
}


def family(line):
    """The family of a message's JSON line: fms, five_tone, siren or pocsag."""
    if line["type"] == "fms_handshake":
        return line["type"]
    return "fms" if line["type"].startswith("fms_") else line["type"]


def good_recording(work):
    parts = [
        generate(work, "status", "status", "3"),
        # The control centre's acknowledgement: the same telegram towards the vehicle.
        generate(work, "ack", "status", "3", "--to-vehicle"),
        generate(work, "follow-up", "status", "A", "--follow-up", "23"),
        generate(work, "text", "text", TEXT_99),
        generate(work, "ccir", "alarm", "123", "--tones", "CCIR", "--standard", "--siren",
                 "feuer", "--call"),
        generate(work, "pocsag", "pocsag", "1234567C", "Probealarm Wache 3", "--rate", "1200"),
    ]
    recording = join(work, "good", parts)
    page, blocks, lines = open_report(work, "good", [recording, "--tones", "CCIR"], GOOD_PAGES)
    kinds = [l["type"] for l in lines]
    check(kinds == ["fms_status", "fms_status", "fms_handshake", "fms_status_follow_up",
                    "fms_short_text", "five_tone", "five_tone", "siren", "pocsag"],
          f"good: messages heard {kinds}")
    check(lines[4].get("text") == TEXT_99, "good: the 99-character text")
    # Every plot named: FMS spectrum, eye and bit timing; the five-tone strip and timing; the
    # siren's windows and duration; the POCSAG codewords.
    for n, line in enumerate(lines, start=1):
        charts = {c[len(f"m{n}-"):] for c in page.chart_classes if c.startswith(f"m{n}-")}
        want = {"fms": {"spectrum", "eye", "timing"},
                "five_tone": {"strip"} | ({"pause", "repeat"} if "pause_ms" in line.get("measure", {})
                                          else {"sequence"}),
                "siren": {"window-0", "window-1", "duration"},
                "pocsag": {"levels", "corrected"},
                "fms_handshake": {"timeline"}}[family(line)]
        check(charts == want, f"good: block {n} draws {sorted(charts)}, not {sorted(want)}")
        check(not page.failing_rows[f"m{n}"], f"good: block {n} fails {page.failing_rows[f'm{n}']}")
    fms = blocks[4]["plots"]
    check(len(fms["eye"]["traces"]) > 100 and len(fms["bit_timing"]) > 300
          and len(fms["spectrum"]["dbfs"]) > 200, "good: the short text's plot data")
    if OUT:
        shutil.copy(f"{work}/good-first-block.png", f"{OUT}/report-good-first-block.png")


def fault_recording(work):
    # Tones of 60 ms and a siren 8 Hz off: the generator sends every tone at its nominal length
    # and offsets both siren tones together, so these two come from sox.
    zvei = [2400, 1060, 1160, 1270, 1400]  # 7 1 2 3 4 in ZVEI1
    tones = []
    for k, hertz in enumerate(zvei):
        tones.append(f"{work}/tone{k}.wav")
        run("sox", "-n", "-r", "44100", "-b", "16", "-c", "1", tones[-1], "synth", "0.060",
            "sine", str(hertz), "vol", "0.7")
    short_tones = f"{work}/short-tones.wav"
    run("sox", *tones, short_tones)
    siren = f"{work}/siren-off.wav"
    run("sox", "-n", "-r", "44100", "-b", "16", "-c", "1", siren, "synth", "5.0", "sine", "675",
        "sine", "1248", "remix", "1,2", "vol", "0.35")
    parts = [
        generate(work, "fast", "status", "3", "--offset", "1"),
        generate(work, "twist", "status", "5", "--twist", "-6"),
        short_tones,
        siren,
    ]
    recording = join(work, "faults", parts)
    page, blocks, lines = open_report(work, "faults", [recording], FAULT_PAGES)
    check([family(l) for l in lines] == ["fms", "fms", "five_tone", "siren"],
          f"faults: messages heard {[l['type'] for l in lines]}")
    if len(lines) != 4:
        return
    verdicts = [{k: v for k, v in l.get("measure", {}).items() if k.endswith("_pass")}
                for l in lines]
    expected_fails = [{"bit_rate_pass"}, {"twist_pass"}, {"sequence_pass"}, SIREN_FAILS]
    for n, (got, want) in enumerate(zip(verdicts, expected_fails), start=1):
        fails = {k for k, v in got.items() if not v}
        check(fails == want, f"faults: message {n} fails {sorted(fails)}, not {sorted(want)}")
    rows = [page.failing_rows[f"m{n}"] for n in range(1, 5)]
    check(rows[0] == ["Bit rate"] and rows[1] == ["Twist (1800 against 1200 Hz)"]
          and rows[2] == ["Sequence"] and rows[3] == ["1240 Hz tone"],
          f"faults: failing rows {rows}")
    check("fit fail" in page.chart_classes["m1-timing"], "faults: 1212 Bd not failed on the plot")
    check("note fail" in page.chart_classes["m2-spectrum"], "faults: twist not failed on the plot")
    check("needle fail" in page.chart_classes["m3-sequence"],
          "faults: 60 ms tones not failed on the plot")
    check("mark fail" in page.chart_classes["m4-window-1"]
          and "mark fail" not in page.chart_classes["m4-window-0"],
          "faults: the siren's second tone not failed on the plot")
    if OUT:
        shutil.copy(f"{work}/faults-first-block.png", f"{OUT}/report-faults-first-block.png")


# The faults' report: the header, then the four blocks (see the layout check).
FAULT_PAGES = 3
# What the siren 8 Hz off fails: its second tone; the 675 Hz and the duration hold.
SIREN_FAILS = {"upper_pass"}

# With REPORT_TEST_OUTPUT set, the screenshots of the first blocks are kept there.
OUT = os.environ.get("REPORT_TEST_OUTPUT")
with tempfile.TemporaryDirectory(prefix="report-page-") as work:
    good_recording(work)
    fault_recording(work)
if failures:
    sys.exit(f"{len(failures)} checks failed")
print("report pages: all checks passed")
