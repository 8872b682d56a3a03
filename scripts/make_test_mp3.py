#!/usr/bin/env python3
"""Writes tests/sound/data/a440.mp3, the small MP3 file that the audio-reading tests load.

Half a second of a 440 Hz sine at 44.1 kHz, mono, encoded at 64 kbit/s by LAME (Debian's
package "lame"). Run it again after changing it; the file it writes is kept in the repository,
so the tests need no encoder.
"""

import math
import os
import struct
import subprocess
import tempfile
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TARGET = os.path.join(ROOT, "tests", "sound", "data", "a440.mp3")

RATE = 44100
SECONDS = 0.5
FREQUENCY = 440.0
LEVEL = 0.5


def write_sine(path):
    frames = int(RATE * SECONDS)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        samples = (int(32767 * LEVEL * math.sin(2 * math.pi * FREQUENCY * i / RATE)) for i in range(frames))
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def main():
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "a440.wav")
        write_sine(source)
        # Constant bit rate, no ID3 tag and no bit reservoir: the smallest plain stream.
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--resample", "44.1", "--cbr", "--noreplaygain", "--nores",
                        "-t", source, TARGET], check=True)


if __name__ == "__main__":
    main()
