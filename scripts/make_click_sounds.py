#!/usr/bin/env python3
"""Writes the metronome's two click sounds into resources/data/.

Both clicks are mono, 16-bit PCM, 48 kHz and 4500 samples long (about 94 ms): a short sine
burst with a few samples of fade-in and an exponential decay. The bar click is lower and
louder than the beat click, so the first beat of a bar stands out.

The output is deterministic; run it again only to change the sounds:
    python3 scripts/make_click_sounds.py
"""

import math
import struct
import wave
from pathlib import Path

SAMPLE_RATE = 48000
LENGTH = 4500
FADE_IN = 24          # samples; avoids a step at the very start
DECAY_SECONDS = 0.018 # time constant of the exponential decay


def click(frequency, peak, overtone=0.25):
    samples = []
    for n in range(LENGTH):
        t = n / SAMPLE_RATE
        envelope = math.exp(-t / DECAY_SECONDS) * min(1.0, n / FADE_IN)
        tone = math.sin(2 * math.pi * frequency * t) + overtone * math.sin(2 * math.pi * 2 * frequency * t)
        value = peak * envelope * tone / (1.0 + overtone)
        samples.append(max(-32768, min(32767, int(round(value * 32767)))))
    # The tail ends at silence so the click never leaves a step behind.
    samples[-1] = 0
    return samples


def write_wav(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(SAMPLE_RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    data_dir = Path(__file__).resolve().parent.parent / "resources" / "data"
    data_dir.mkdir(parents=True, exist_ok=True)
    write_wav(data_dir / "BarMetro.wav", click(frequency=1000.0, peak=0.9))
    write_wav(data_dir / "BeatMetro.wav", click(frequency=1600.0, peak=0.5))


if __name__ == "__main__":
    main()
