#!/usr/bin/env python3
"""usage: tools/monitor-scale/monitor-delay.py QUORVEL_CLI [MINUTES] [CHANNELS]

How long a monitor takes from the end of a message on the air to its line on standard output
and to its publication on an MQTT broker. Feeds CHANNELS (default 16) channels at 22050 Hz to
one `decode --channels all --mqtt` in real time, 20 ms at a time as a sound card delivers, for
MINUTES (default 3): a status telegram on every channel every 10 s, the channels staggered.
A private mosquitto on 127.0.0.1 (a free port) takes the messages, mosquitto_sub stamps each
as it arrives. Prints the delays' median, 95th percentile and largest, per path.
Needs mosquitto, mosquitto-clients and sox (tools/install-deps.sh).
"""
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RATE = 22050
PERIOD_S = 10
CHUNK_FRAMES = RATE // 50


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def telegram_samples(cli, work, vehicle):
    wave = os.path.join(work, f"t{vehicle}.wav")
    subprocess.run([cli, "status", "3", "--vehicle", str(vehicle), "-o", wave], check=True)
    return subprocess.run(["sox", wave, "-r", str(RATE), "-b", "16", "-e", "signed", "-t", "raw",
                           "-"], check=True, capture_output=True).stdout


def interleaved_stream(work, channels):
    """The channels' raw files merged into one stream of interleaved frames."""
    inputs = []
    for c in range(channels):
        inputs += ["-t", "raw", "-r", str(RATE), "-b", "16", "-e", "signed", "-c", "1",
                   os.path.join(work, f"c{c + 1}.raw")]
    merged = os.path.join(work, "all.raw")
    subprocess.run(["sox", "-M", *inputs, "-t", "raw", merged], check=True)
    with open(merged, "rb") as stream:
        return stream.read()


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def describe(name, delays):
    if not delays:
        return f"{name}: nothing received"
    ms = [1000 * d for d in delays]
    return (f"{name}: {len(ms)} messages, median {statistics.median(ms):.1f} ms, "
            f"95th percentile {percentile(ms, 0.95):.1f} ms, largest {max(ms):.1f} ms")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.split("\n")[0])
    cli = os.path.realpath(sys.argv[1])
    minutes = float(sys.argv[2]) if len(sys.argv) > 2 else 3
    channels = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    work = tempfile.mkdtemp(prefix="monitor-delay-")
    try:
        measure(cli, minutes, channels, work)
    finally:
        shutil.rmtree(work)


def measure(cli, minutes, channels, work):
    total = int(minutes * 60 * RATE)
    ends = {}  # (label, start frame) -> end frame
    for c in range(channels):
        telegram = telegram_samples(cli, work, 1001 + c)
        length = len(telegram) // 2
        # Channel c sends at c * PERIOD_S / channels into each period.
        first = round(c * PERIOD_S / channels * RATE)
        samples = bytearray(2 * total)
        for start in range(first, total - length, PERIOD_S * RATE):
            ends[(str(c + 1), start)] = start + length
            samples[2 * start:2 * start + len(telegram)] = telegram
        with open(os.path.join(work, f"c{c + 1}.raw"), "wb") as out:
            out.write(samples)
    stream = interleaved_stream(work, channels)

    port = free_port()
    config = os.path.join(work, "mosquitto.conf")
    with open(config, "w") as out:
        out.write(f"listener {port} 127.0.0.1\nallow_anonymous true\n")
    processes = []
    try:
        broker = subprocess.Popen(["mosquitto", "-c", config], stderr=subprocess.DEVNULL)
        processes.append(broker)
        time.sleep(0.5)
        subscriber = subprocess.Popen(
            ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), "-q", "1", "-t", "delay/#",
             "-F", "%U %p"], stdout=subprocess.PIPE, text=True)
        processes.append(subscriber)
        time.sleep(0.5)
        decode = subprocess.Popen(
            [cli, "decode", "--raw", "--rate", str(RATE), "--raw-channels", str(channels),
             "--channels", "all", "--mqtt", f"mqtt://127.0.0.1:{port}/delay", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=False)
        processes.append(decode)

        lines = []
        published = []

        def read_lines():
            for line in decode.stdout:
                lines.append((time.time(), line.decode("utf-8", "replace")))

        def read_published():
            for line in subscriber.stdout:
                stamp, payload = line.split(" ", 1)
                published.append((float(stamp), json.loads(payload)))

        readers = [threading.Thread(target=read_lines), threading.Thread(target=read_published)]
        for reader in readers:
            reader.start()

        # The stream, written in real time: frame f goes out at begin + f / RATE.
        chunk_bytes = CHUNK_FRAMES * channels * 2
        begin = time.time()
        for at in range(0, len(stream), chunk_bytes):
            delay = begin + at / chunk_bytes * CHUNK_FRAMES / RATE - time.time()
            if delay > 0:
                time.sleep(delay)
            decode.stdin.write(stream[at:at + chunk_bytes])
            decode.stdin.flush()
        # A second of silence lets the last messages out before the end.
        decode.stdin.write(bytes(2 * channels * RATE))
        decode.stdin.close()
        decode.wait(timeout=30)
        time.sleep(1)
        subscriber.terminate()
        for reader in readers:
            reader.join(timeout=5)
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                process.wait()

    def end_time(label, seconds):
        start = round(seconds * RATE)
        # The stream time is rounded to the millisecond: look around it.
        for candidate in range(start - 30, start + 31):
            if (label, candidate) in ends:
                return begin + ends[(label, candidate)] / RATE
        return None

    line_delays = []
    pattern = re.compile(r"^\[(\d+)\] (\d+\.\d+) s  FMS status ")
    for stamp, line in lines:
        match = pattern.match(line)
        if match:
            end = end_time(match.group(1), float(match.group(2)))
            if end is not None:
                line_delays.append(stamp - end)
    publish_delays = []
    for stamp, message in published:
        if message.get("type") == "fms_status":
            end = end_time(message["channel"], float(message["time"]))
            if end is not None:
                publish_delays.append(stamp - end)
    print(f"{channels} channels, {minutes:g} min in real time, {len(ends)} telegrams sent")
    print(describe("message end -> its line on standard output", line_delays))
    print(describe("message end -> its MQTT publication received", publish_delays))


if __name__ == "__main__":
    main()
