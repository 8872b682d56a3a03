#!/usr/bin/env python3
"""Writes the seed corpus of the audio-file fuzz target into tests/fuzz/corpus/audio_file/.

The target's first byte picks the extension the rest is saved under: 0 ".wav", 1 ".aiff",
2 ".flac", 3 ".ogg", 4 ".mp3", 5 one that no format names (every format then looks at the
content). Each seed is a short, quiet file of a few hundred samples, kept to a few kilobytes.
WAV and AIFF files, with the chunks their readers take apart, are written here; FLAC, Ogg Vorbis
and MP3 files by Debian's encoders (packages flac, vorbis-tools and lame, which
`scripts/setup --audio-seeds` installs). Run it again after changing it; the files it writes
are kept in the repository, so the fuzz run needs no encoder. Every run writes the same bytes,
so a run that changed nothing here leaves the clone as it was.
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus", "audio_file")

WAV, AIFF, FLAC, OGG, MP3, OTHER = range(6)


def write(name, form, data):
    os.makedirs(ROOT, exist_ok=True)
    with open(os.path.join(ROOT, name), "wb") as f:
        f.write(bytes([form]) + data)


def tone(frames, channels, rate=8000, frequency=440.0, level=0.4):
    """Frames of a sine (each channel a little higher), as floats in -1..1."""
    return [[level * math.sin(2 * math.pi * frequency * (1 + c / 4) * i / rate) for c in range(channels)]
            for i in range(frames)]


def pcm(frames, bits, little_endian=True):
    order = "<" if little_endian else ">"
    out = bytearray()
    for frame in frames:
        for value in frame:
            if bits == 8:
                out.append(int(128 + value * 127) & 0xFF)
            elif bits == 16:
                out += struct.pack(order + "h", int(value * 32767))
            elif bits == 24:
                out += struct.pack(order + "i", int(value * 8388607))[:3] if little_endian \
                    else struct.pack(order + "i", int(value * 8388607))[1:]
            elif bits == 32:
                out += struct.pack(order + "f", value)
    return bytes(out)


# --- WAV ---------------------------------------------------------------------------------------

def riff_chunk(kind, body):
    return kind + struct.pack("<I", len(body)) + body + (b"\x00" if len(body) & 1 else b"")


def fmt_chunk(tag, channels, rate, bits, extensible_guid=None):
    frame = channels * bits // 8
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * frame, frame, bits)
    if extensible_guid is not None:
        body += struct.pack("<HHI", 22, bits, (1 << channels) - 1) + extensible_guid
    return riff_chunk(b"fmt ", body)


def wav(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


PCM_GUID = struct.pack("<IHH", 1, 0, 0x10) + bytes([0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])
FLOAT_GUID = struct.pack("<IHH", 3, 0, 0x10) + bytes([0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])


def smpl_chunk(loop_start, loop_end):
    header = struct.pack("<9I", 0, 0, 125000, 60, 0, 0, 0, 1, 0)
    loop = struct.pack("<6I", 0, 0, loop_start, loop_end, 0, 0)
    return riff_chunk(b"smpl", header + loop)


def cue_and_labels():
    cue = riff_chunk(b"cue ", struct.pack("<I", 1) + struct.pack("<II4sIII", 1, 40, b"data", 0, 0, 40))
    label = riff_chunk(b"labl", struct.pack("<I", 1) + b"hit\x00")
    note = riff_chunk(b"note", struct.pack("<I", 1) + b"n\x00")
    info = riff_chunk(b"INAM", b"seed\x00")
    return [cue, riff_chunk(b"LIST", b"adtl" + label + note), riff_chunk(b"LIST", b"INFO" + info)]


def bext_chunk():
    fields = b"seed".ljust(256, b"\x00") + b"kestrelune".ljust(32, b"\x00") + b"ref".ljust(32, b"\x00")
    fields += b"2024-01-01" + b"12:00:00" + struct.pack("<IIH", 0, 0, 1) + bytes(64) + bytes(190)
    return riff_chunk(b"bext", fields + b"A=PCM\r\n")


def rf64(chunks_after_ds64, data):
    """The 64-bit form: the sizes of the whole file and of its audio live in the "ds64" chunk."""
    rest = b"".join(chunks_after_ds64) + b"data" + struct.pack("<I", 0xFFFFFFFF) + data
    ds64_size = 8 + 28
    riff_size = 4 + ds64_size + len(rest)
    ds64 = riff_chunk(b"ds64", struct.pack("<QQQI", riff_size, len(data), 0, 0))
    return b"RF64" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + ds64 + rest


def write_wav():
    mono = tone(240, 1)
    write("pcm16_mono_markers.wav", WAV, wav([fmt_chunk(1, 1, 8000, 16), riff_chunk(b"data", pcm(mono, 16)),
                                              smpl_chunk(40, 200)] + cue_and_labels()))
    write("pcm24_stereo_extensible.wav", WAV, wav([fmt_chunk(0xFFFE, 2, 8000, 24, PCM_GUID),
                                                   riff_chunk(b"data", pcm(tone(120, 2), 24))]))
    write("float_extensible_bext.wav", WAV, wav([bext_chunk(), fmt_chunk(0xFFFE, 1, 8000, 32, FLOAT_GUID),
                                                 riff_chunk(b"data", pcm(tone(100, 1), 32))]))
    write("pcm8_mono.wav", WAV, wav([fmt_chunk(1, 1, 11025, 8), riff_chunk(b"data", pcm(tone(200, 1), 8))]))
    write("float_stereo.rf64", WAV, rf64([fmt_chunk(3, 2, 8000, 32)], pcm(tone(64, 2), 32)))
    # Under an extension no format names, the formats look at the content.
    write("pcm16_mono_unnamed", OTHER, wav([fmt_chunk(1, 1, 8000, 16), riff_chunk(b"data", pcm(mono[:100], 16))]))


# --- AIFF --------------------------------------------------------------------------------------

def aiff_chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body + (b"\x00" if len(body) & 1 else b"")


def extended(rate):
    """An 80-bit IEEE extended number, as AIFF stores its sample rate."""
    exponent = 16383 + int(math.floor(math.log2(rate)))
    mantissa = int(rate * (1 << (63 - (exponent - 16383))))
    return struct.pack(">HQ", exponent, mantissa)


def aiff(kind, channels, rate, bits, frames, compression=None, extra=()):
    comm = struct.pack(">hIh", channels, len(frames), bits) + extended(rate)
    if compression is not None:
        comm += compression + b"\x00\x00"
    little = compression == b"sowt"
    data = pcm(frames, bits, little_endian=little)
    chunks = [aiff_chunk(b"COMM", comm)] + list(extra) + [aiff_chunk(b"SSND", struct.pack(">II", 0, 0) + data)]
    if kind == b"AIFC":
        chunks.insert(0, aiff_chunk(b"FVER", struct.pack(">I", 0xA2805140)))
    body = kind + b"".join(chunks)
    return b"FORM" + struct.pack(">I", len(body)) + body


def write_aiff():
    markers = aiff_chunk(b"MARK", struct.pack(">H", 1) + struct.pack(">HI", 1, 20) + b"\x03hit")
    inst = aiff_chunk(b"INST", struct.pack(">bbbbbbh", 60, 0, 0, 127, 1, 127, 0) + struct.pack(">hhh", 1, 1, 1) * 2)
    write("pcm16_mono_markers.aiff", AIFF, aiff(b"AIFF", 1, 8000, 16, tone(200, 1), extra=[markers, inst]))
    write("little_endian_stereo.aifc", AIFF, aiff(b"AIFC", 2, 8000, 16, tone(100, 2), compression=b"sowt"))
    write("float_mono.aifc", AIFF, aiff(b"AIFC", 1, 8000, 32, tone(80, 1), compression=b"fl32"))


# --- Encoded formats ---------------------------------------------------------------------------

def plain_wav(path, frames, channels, rate):
    with open(path, "wb") as f:
        f.write(wav([fmt_chunk(1, channels, rate, 16), riff_chunk(b"data", pcm(tone(frames, channels, rate), 16))]))


def encoded(command, source_frames, channels, rate, suffix):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source.wav")
        target = os.path.join(folder, "target" + suffix)
        plain_wav(source, source_frames, channels, rate)
        subprocess.run([part.format(source=source, target=target) for part in command], check=True)
        with open(target, "rb") as f:
            return f.read()


def write_encoded():
    flac = ["flac", "--silent", "--no-padding", "--no-seektable", "-8", "-o", "{target}", "{source}"]
    write("mono.flac", FLAC, encoded(flac, 300, 1, 8000, ".flac"))
    write("stereo_with_seektable.flac", FLAC,
          encoded(["flac", "--silent", "--no-padding", "-S", "100x", "-T", "TITLE=seed", "-o", "{target}", "{source}"],
                  200, 2, 8000, ".flac"))
    # The encoder picks a random stream serial unless given one; a fixed one keeps the seed the same
    # from run to run.
    write("mono.ogg", OGG, encoded(["oggenc", "--quiet", "-q", "-1", "--serial", "1", "-o", "{target}", "{source}"],
                                   400, 1, 8000, ".ogg"))
    # MPEG-1 at 32 kHz, and MPEG-2.5 at 8 kHz below.
    write("mono.mp3", MP3, encoded(["lame", "--quiet", "-m", "m", "-b", "32", "--cbr", "--noreplaygain", "-t",
                                    "{source}", "{target}"], 3200, 1, 32000, ".mp3"))
    write("vbr_with_tags.mp3", MP3, encoded(["lame", "--quiet", "-m", "m", "-V", "9", "--add-id3v2", "--tt", "seed",
                                             "{source}", "{target}"], 1200, 1, 8000, ".mp3"))
    write("mono_unnamed_mp3", OTHER, encoded(["lame", "--quiet", "-m", "m", "-b", "8", "--cbr", "-t",
                                              "{source}", "{target}"], 600, 1, 8000, ".mp3"))


def main():
    write_wav()
    write_aiff()
    write_encoded()
    return 0


if __name__ == "__main__":
    sys.exit(main())
