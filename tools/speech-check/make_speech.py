#!/usr/bin/python3
"""Makes a recording of speech and nothing else, as a receiver hears it between calls.

Pieces of German sentences (2 to 12 words) of the kind spoken on a BOS channel and
elsewhere, said by espeak-ng with many voices, speeds, pitches and levels, with pauses of 0.1 to 3 s between them, some
overdriven into clipping as a radio's modulation limiter does; the recorded voice of
alsa-utils' channel test files ("Front Left", ...) is mixed in where it is installed.
Everything is made here; nothing is downloaded. A fixed --seed gives the same recording.

Writes a 16-bit mono WAVE file at 22050 Hz (espeak-ng's own rate) to --out.
Usage: make_speech.py --seconds S [--seed N] --out FILE.wav
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 22050

SENTENCES = [
    "Florian Neustadt eins sechsundvierzig eins für Leitstelle, kommen.",
    "Leitstelle hört, kommen.",
    "Wir sind am Einsatzort eingetroffen, Lage wird erkundet.",
    "Brandmeldeanlage ausgelöst, Hauptstraße siebzehn, zweites Obergeschoss.",
    "Verstanden, Ende.",
    "Rettungswagen drei zwei eins, Sie übernehmen den Transport in das Klinikum Süd.",
    "Eins, zwei, drei, vier, fünf, sechs, sieben, acht, neun, null.",
    "Alpha, Bravo, Charlie, Delta, Echo, Foxtrott, Golf, Hotel, India, Juliett.",
    "Anton, Berta, Cäsar, Dora, Emil, Friedrich, Gustav, Heinrich, Ida, Julius.",
    "Kaufmann, Ludwig, Martha, Nordpol, Otto, Paula, Quelle, Richard, Samuel, Schule.",
    "Theodor, Ulrich, Viktor, Wilhelm, Xanthippe, Ypsilon, Zacharias, Ärger, Ökonom, Übermut.",
    "Sprechprobe: eins, zwei, drei, ich höre Sie laut und klar.",
    "Achtung, Durchsage an alle Fahrzeuge: die Bundesstraße ist zwischen Nord und Mitte gesperrt.",
    "Patient ansprechbar, Kreislauf stabil, wir fahren ohne Sonderrechte.",
    "Ich wiederhole: Verkehrsunfall mit eingeklemmter Person auf der Autobahn, Kilometer zweihundertzwölf.",
    "Der Wetterdienst warnt vor Sturmböen bis hundert Kilometer pro Stunde in den Hochlagen.",
    "Heute ist Dienstag, der zweiundzwanzigste Dezember, es ist neun Uhr dreißig.",
    "Bitte bestätigen Sie den Empfang mit Status zwei.",
    "Mmmmh, ja, äh, Moment bitte, ich schaue nach.",
    "Aaaaaah, oooooh, iiiiih, uuuuuh, eeeeeh.",
    "Schschschsch, ssssss, ffffff, tsch tsch tsch.",
    "Die Übung beginnt um vierzehn Uhr am Gerätehaus, Anzug ist Einsatzkleidung.",
    "Drehleiter in Stellung, Korb fährt aus, zwei Personen werden gerettet.",
    "Kommen Sie bitte zur Einsatzstelle Kreuzung Lindenallee, Ecke Bahnhofstraße.",
    "Null eins sieben drei, vier vier acht, fünf fünf neun sechs zwei.",
    "Pipapo, Lalala, Dudeldum, Hopsassa, Tralala.",
    "Hier spricht der Einsatzleiter, alle Trupps zum Sammelplatz, Atemschutzüberwachung melden.",
    "Feuer aus, Nachlöscharbeiten laufen, wir rücken in etwa zwanzig Minuten ein.",
    "Zweihundertzweiundzwanzig, dreihundertdreiunddreißig, vierhundertvierundvierzig.",
    "Sirene, Sirene, Probealarm am Samstag um zwölf Uhr.",
    "Die Verbindung ist schlecht, bitte wiederholen Sie langsam.",
    "Ja. Nein. Vielleicht. Genau. Richtig. Falsch. Okay.",
    "Wasserförderung über lange Wegstrecke, drei Pumpen, B-Schläuche, Abstand zweihundert Meter.",
    "Einsatzende, Fahrzeug wieder einsatzbereit auf Wache.",
]

# espeak-ng's German voice and its variants: men, women, the Klatt synthesisers and a few
# characters, so that formants, pitch and voicing cover a wide range.
VOICES = (["de"] + [f"de+m{i}" for i in range(1, 9)] + [f"de+f{i}" for i in range(1, 6)] +
          [f"de+klatt{n}" for n in ("", "2", "3", "4", "5", "6")] +
          ["de+croak", "de+whisper", "de+whisperf", "de+grandpa", "de+grandma", "de+announcer",
           "de+edward", "de+linda", "de+steph", "de+robosoft", "de+Storm", "de+Tweaky"])

RECORDED_SPEECH = "/usr/share/sounds/alsa/*_*.wav"


def read_wave(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, path
        frames = w.readframes(w.getnframes())
        samples = np.frombuffer(frames, dtype="<i2").astype(np.float64) / 32768.0
        return samples[:: w.getnchannels()], w.getframerate()


def piece_of_sentence(rng):
    words = SENTENCES[int(rng.integers(len(SENTENCES)))].split()
    length = int(rng.integers(2, 13))
    start = int(rng.integers(max(1, len(words) - length + 1)))
    return " ".join(words[start:start + length])


def spoken(text, voice, speed, pitch, gap, scratch):
    path = os.path.join(scratch, "utterance.wav")
    subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-g", str(gap),
                    "-w", path, text], check=True, stderr=subprocess.DEVNULL)
    samples, rate = read_wave(path)
    assert rate == RATE, rate
    return samples


def recorded(scratch):
    """The recorded voice files, resampled to RATE by sox without dither."""
    voices = []
    for path in sorted(glob.glob(RECORDED_SPEECH)):
        out = os.path.join(scratch, "recorded.wav")
        subprocess.run(["sox", "-D", path, "-r", str(RATE), "-b", "16", "-c", "1", out],
                       check=True)
        voices.append(read_wave(out)[0])
    return voices


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)
    wanted = int(args.seconds * RATE)

    with tempfile.TemporaryDirectory() as scratch:
        human = recorded(scratch)
        pieces, total, n = [], 0, 0
        while total < wanted:
            if human and n % 9 == 8:
                speech = human[int(rng.integers(len(human)))]
            else:
                speech = spoken(piece_of_sentence(rng), VOICES[n % len(VOICES)], int(rng.integers(80, 321)),
                                int(rng.integers(0, 100)), int(rng.integers(0, 21)), scratch)
            peak = np.max(np.abs(speech)) or 1.0
            # Mostly well below full scale; one in six overdriven into the limiter.
            gain = 10 ** (rng.uniform(-30.0, -3.0) / 20) if n % 6 else 10 ** (rng.uniform(3, 12) / 20)
            pause = np.zeros(int(rng.uniform(0.1, 3.0) * RATE))
            pieces += [np.clip(speech / peak * gain, -1.0, 1.0), pause]
            total += len(speech) + len(pause)
            n += 1
    mix = np.concatenate(pieces)[:wanted]
    with wave.open(args.out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(np.clip(np.round(mix * 32767), -32768, 32767).astype("<i2").tobytes())
    print(f"{args.out}: {wanted / RATE:.0f} s, {n} utterances", file=sys.stderr)


if __name__ == "__main__":
    main()
