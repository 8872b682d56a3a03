#!/usr/bin/env python3
"""Writes the seed corpora of the libFuzzer targets into tests/fuzz/corpus/<target>/.

Each seed is a small valid input of the reader a target drives, so fuzzing starts from inside
the format rather than from random bytes; a few damaged inputs that once broke a reader are kept
beside them. Run it again after changing it; the files it writes
are kept in the repository. Targets whose first byte picks a form (saved_state, audition) get
that byte in front of their seeds: 0 for the bytes as they are, 1 for the wrapped form.
"""

import base64
import json
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- Standard MIDI files -----------------------------------------------------------------------

def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (delta ticks, raw bytes) pairs; the end-of-track event is added."""
    body = b"".join(varlen(delta) + raw for delta, raw in events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def midi_file(tracks, division=480, fmt=None):
    if fmt is None:
        fmt = 0 if len(tracks) == 1 else 1
    header = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division & 0xFFFF)
    return header + b"".join(tracks)


def tempo(bpm):
    return b"\xff\x51\x03" + struct.pack(">I", round(60e6 / bpm))[1:]


MIDI_SIMPLE = midi_file([track([
    (0, tempo(100)),
    (0, b"\x90\x3c\x64"), (480, b"\x80\x3c\x40"),
    (0, b"\x90\x40\x50"), (240, b"\x80\x40\x00"),
])])

# Two tracks, running status, note-on with velocity 0 as note-off, a note struck again before
# its note-off, and a second channel.
MIDI_TWO_TRACKS = midi_file([
    track([(0, tempo(140)), (960, b"\xff\x51\x03\x07\xa1\x20")]),
    track([
        (0, b"\x91\x30\x60"), (0, b"\x34\x60"), (120, b"\x30\x00"), (0, b"\x34\x00"),
        (0, b"\x95\x48\x7f"), (60, b"\x95\x48\x40"), (60, b"\x85\x48\x00"), (60, b"\x85\x48\x00"),
        (0, b"\xb1\x4a\x40"), (0, b"\xe1\x00\x40"), (0, b"\xd1\x20"),
    ]),
])

# SMPTE timing: 25 frames per second, 40 ticks per frame.
MIDI_SMPTE = midi_file([track([
    (0, tempo(90)),
    (0, b"\x90\x45\x70"), (1000, b"\x80\x45\x40"),
])], division=(((256 - 25) & 0xFF) << 8) | 40)


def write_midi_import():
    write("midi_import", "simple.mid", MIDI_SIMPLE)
    write("midi_import", "two_tracks.mid", MIDI_TWO_TRACKS)
    write("midi_import", "smpte.mid", MIDI_SMPTE)
    write("midi_import", "sysex_and_text.mid", midi_file([track([
        (0, b"\xff\x03\x04name"), (0, b"\xf0\x03\x7e\x7f\xf7"),
        (10, b"\x90\x3c\x64"), (10, b"\x80\x3c\x40"),
    ])], division=96))


# --- Audition messages -------------------------------------------------------------------------

def audition_message(midi, name="Phrase"):
    return json.dumps({"type": "AUDITION_UPDATE",
                       "payload": {"data": base64.b64encode(midi).decode("ascii"), "name": name}},
                      separators=(",", ":"))


def write_audition():
    write("audition", "message_simple", b"\x00" + audition_message(MIDI_SIMPLE).encode())
    write("audition", "message_two_tracks", b"\x00" + audition_message(MIDI_TWO_TRACKS, "[chords] {x}").encode())
    write("audition", "message_other_type", b"\x00" + json.dumps({"type": "PING", "payload": {}}).encode())
    write("audition", "midi_smpte", b"\x01" + MIDI_SMPTE)
    write("audition", "midi_two_tracks", b"\x01" + MIDI_TWO_TRACKS)


# --- MPE JSON note files -----------------------------------------------------------------------

def write_mpe_json():
    bent = {
        "noteNumber": 62, "startBeat": 0.5, "lengthBeats": 2.0, "velocity": 90, "releaseVelocity": 30,
        "pitchPoints": [
            {"time": 0.0, "pitchOffset": 0.0},
            {"time": 0.5, "pitchOffset": 2.0, "handleInX": -0.1, "handleInY": 0.0,
             "handleOutX": 0.1, "handleOutY": 0.5, "handlesBroken": True},
            {"time": 1.0, "pitchOffset": -1.5},
        ],
        "pressurePoints": [{"t": 0.0, "v": 0.2}, {"t": 1.0, "v": 0.9}],
        "slidePoints": [{"t": 0.0, "v": 0.5, "handleInX": 0.0, "handleInY": 0.0,
                         "handleOutX": 0.2, "handleOutY": 0.1}, {"t": 1.0, "v": 0.4}],
        "panPoints": [{"t": 0.3, "v": 0.1}],
        "prEd": True, "slEd": True, "paEd": False, "ghosted": True,
    }
    plain = {"noteNumber": 48, "startBeat": 4, "lengthBeats": 1, "velocity": 100,
             "releaseVelocity": 64, "pitchPoints": []}
    full = {"format": "Kestrelune-MPE", "version": 2, "loopEndBeat": 8.0, "loopEndManual": True,
            "loopCount": 2.0, "notes": [bent, plain]}
    write("mpe_json", "two_notes.mpe", json.dumps(full, separators=(",", ":")))
    write("mpe_json", "minimal.mpe", '{"notes":[{}]}')
    write("mpe_json", "bom_and_odd_values.mpe", b"\xef\xbb\xbf" + json.dumps({
        "format": "Kestrelune-MPE", "version": 2, "loopEndBeat": -1, "loopCount": "3",
        "notes": [{"noteNumber": 300, "startBeat": -2, "lengthBeats": 0, "velocity": 1e300,
                   "pitchPoints": [{"time": 2, "pitchOffset": 1e9}, "x", 5]}, 7, None],
    }).encode())


# --- Saved state -------------------------------------------------------------------------------

STATE_XML = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Kestrelune version="0.9.7.1" editorW="1200" editorH="750" loopStartBar="1.0" loopEndBeat="16.0"'
    ' loopEndManual="1" loopCount="2.0" outputEnabled="1" midiOutputEnabled="1" internalAudioEnabled="1"'
    ' mpePitchBendRange="48" playbackMode="0" triggerNote="-1" scaleHighlight="1" scaleRoot="2"'
    ' scaleMode="1" scaleLock="0" scalePredictor="0" viewScrollX="0.0" viewScrollY="55.0"'
    ' viewZoomX="2.0" viewZoomY="5.12" joinLen="0.5" joinRand="0" joinRMin="0.01" joinRMax="1.0"'
    ' noteWidthFactor="0.35" pitchPointSize="14.0" playheadColor="-278753" playheadOpacity="1.0"'
    ' spaceBarDAW="0" bisWave="1" bisOct="0" bisSemi="0" bisUnison="3" bisDetune="25.0" bisLevel="-6.0"'
    ' bisAtk="0.005" bisHold="0.0" bisDec="0.1" bisSus="0.7" bisRel="0.05" bisFiltOn="1" bisFiltType="1"'
    ' bisFiltCut="8000.0" bisFiltRes="0.2" bisFiltDrv="0.1" uiTool="1" uiTriplet="0" uiGridVis="1"'
    ' uiGridOp="0.5" uiClean="0" uiReveal="0" uiFollow="0" uiMarker="0.0" uiExprH="120" uiRampD="7.0"'
    ' uiRampT="0.25" uiRampExt="0" uiRampEnd="0" uiStrumAmt="0.125" uiStrumDir="0" uiStrumKeep="1"'
    ' uiNoteLen="1.0" uiKbOctave="3">'
    '<HostedPlugin filePath=""><RecentPaths><Path>/tmp/none.vst3</Path></RecentPaths></HostedPlugin>'
    '<ParamMappings><Slot index="3" hostedParam="7" name="Cutoff" value="0.25"/></ParamMappings>'
    '<Notes>'
    '<Note nn="60" start="0.0" len="2.0" vel="100" relVel="64" colA="-14498466" colB="-15293622"'
    ' prEd="1" lineW="2.0" ptCol="-278753">'
    '<PP t="0.0" p="0.0"/><PP t="0.5" p="2.0" hix="-0.1" hiy="0.0" hox="0.1" hoy="0.5" broken="1"/>'
    '<PP t="1.0" p="-1.0"/><PressP t="0.0" v="0.3"/><PressP t="1.0" v="0.8" hix="-0.2" hiy="0.0" hox="0.0" hoy="0.0"/>'
    '<SlideP t="0.0" v="0.5"/><PanP t="0.0" v="0.5"/>'
    '<LFO t0="0.2" t1="0.8" p0="0.0" p1="0.0" cy="3.0" dp="1.0" tied="1"><SP t="0.0" p="0.0"/>'
    '<DP t="0.0" p="1.0"/><EP t="0.0" p="1.0"/><GP t="0.3" p="0.5"/></LFO>'
    '<ExprLFO type="1" t0="0.0" t1="1.0" v0="0.5" v1="0.5" ai0="0" ai1="1" cy="2.0" dp="0.3" tied="0" perp="1">'
    '<ESP t="0.0" p="0.0"/><EDP t="0.0" p="1.0"/><EEP t="0.0" p="1.0"/><EAP t="0.5" v="0.7"/></ExprLFO>'
    '</Note>'
    '<Note nn="64" start="2.0" len="1.0" vel="80" relVel="40" ghosted="1">'
    '<Chop slices="4" gap="0.1" curve="1"><CSP t="0.0" p="0.0"/><CVP t="0.0" p="1.0" hox="0.1"/>'
    '<CGP t="0.5" p="0.5"/><CSlice t="0.25"/><CSlice t="0.5"/><CSlice t="0.75"/></Chop>'
    '</Note>'
    '</Notes>'
    '<Theme skinIndex="2"/>'
    '<SavedDesigns><Design name="Mint" colA="-14498466" colB="-15293622" grad="1"/></SavedDesigns>'
    '</Kestrelune>'
)

LEGACY_XML = '<Zandrelo editorW="900"><Notes><Note nn="40" start="1" len="0.5"/></Notes></Zandrelo>'

XML_BLOCK_MAGIC = 0x21324356


def xml_block(xml_text):
    """The framework's binary XML block: magic, text length, the text, a zero byte."""
    text = xml_text.encode("utf-8") if isinstance(xml_text, str) else xml_text
    return struct.pack("<II", XML_BLOCK_MAGIC, len(text)) + text + b"\x00"


def write_saved_state():
    write("saved_state", "block_full", b"\x00" + xml_block(STATE_XML))
    write("saved_state", "block_legacy_root", b"\x00" + xml_block(LEGACY_XML))
    write("saved_state", "block_cut_short", b"\x00" + xml_block(STATE_XML)[:200])
    write("saved_state", "xml_full", b"\x01" + STATE_XML.encode("utf-8"))
    write("saved_state", "xml_empty_root", b"\x01" + b'<Kestrelune/>')
    # Damage that once crashed or hung the reader: text that is not UTF-8, and a processing
    # instruction followed by text inside an element.
    write("saved_state", "damaged_not_utf8", b"\x00" + xml_block(LEGACY_XML.encode().replace(b"</Notes>", b"\xff" * 8 + b"</Notes>")))
    write("saved_state", "damaged_processing_instruction",
          b"\x01" + b'<Kestrelune><Notes><?pi?>text<Note nn="40"/></Notes></Kestrelune>')
    # Nesting: 30000 levels (about 210 KB) once overflowed the stack; the deepest our own files
    # go, and nesting hidden behind an entity.
    write("saved_state", "damaged_deep_nesting",
          b"\x01" + b"<Kestrelune>" + b"<a>" * 30000 + b"</a>" * 30000 + b"</Kestrelune>")
    write("saved_state", "xml_deepest_own_nesting",
          b"\x01" + b'<Kestrelune><Notes><Note nn="61"><LFO t0="0.1"><SP t="0.5" p="1.0"/></LFO></Note></Notes></Kestrelune>')
    write("saved_state", "damaged_entity_nesting",
          b"\x01" + b'<!DOCTYPE Kestrelune [<!ENTITY n "<a><a><a></a></a></a>">]><Kestrelune>&n;&amp;&#x41;</Kestrelune>')


# --- Animated GIF pictures ---------------------------------------------------------------------

def lzw_encode(indices, min_code_size):
    """Variable-width LZW as GIF stores it, least significant bit first."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    table = {bytes([i]): i for i in range(clear)}
    next_code = end + 1
    codes = [(clear, width)]
    current = b""
    for index in indices:
        candidate = current + bytes([index])
        if candidate in table:
            current = candidate
            continue
        codes.append((table[current], width))
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            codes.append((clear, width))
            table = {bytes([i]): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        current = bytes([index])
    if current:
        codes.append((table[current], width))
    codes.append((end, width))

    out, bits, count = bytearray(), 0, 0
    for code, w in codes:
        bits |= code << count
        count += w
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    return bytes(out) + b"\x00"


def palette(n):
    return b"".join(bytes([(i * 67) & 0xFF, (i * 131) & 0xFF, (i * 29) & 0xFF]) for i in range(n))


def gif_image(left, top, w, h, indices, min_code_size=2, local_bits=None, interlaced=False):
    flags = 0x40 if interlaced else 0
    table = b""
    if local_bits is not None:
        flags |= 0x80 | local_bits
        table = palette(2 << local_bits)
    descriptor = b"\x2c" + struct.pack("<HHHHB", left, top, w, h, flags)
    return descriptor + table + bytes([min_code_size]) + sub_blocks(lzw_encode(indices, min_code_size))


def graphic_control(delay_cs, disposal=0, transparent=None):
    packed = (disposal << 2) | (1 if transparent is not None else 0)
    return b"\x21\xf9\x04" + struct.pack("<BHB", packed, delay_cs, transparent or 0) + b"\x00"


def gif(width, height, blocks, version=b"89a", global_bits=1, background=0):
    screen = struct.pack("<HHBBB", width, height, 0x80 | global_bits, background, 0)
    return b"GIF" + version + screen + palette(2 << global_bits) + b"".join(blocks) + b"\x3b"


def pattern(w, h, colours):
    return [(x + y) % colours for y in range(h) for x in range(w)]


def write_gif():
    write("gif", "still.gif", gif(8, 8, [gif_image(0, 0, 8, 8, pattern(8, 8, 4))], version=b"87a"))
    loop = b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    write("gif", "animated.gif", gif(8, 8, [
        loop,
        graphic_control(10, disposal=1),
        gif_image(0, 0, 8, 8, pattern(8, 8, 4)),
        graphic_control(5, disposal=2, transparent=0),
        gif_image(2, 2, 4, 4, pattern(4, 4, 4)),
        graphic_control(0, disposal=3),
        gif_image(4, 0, 4, 8, [3] * 32, local_bits=2),
    ]))
    write("gif", "interlaced.gif", gif(6, 11, [
        b"\x21\xfe\x05hello\x00",
        gif_image(0, 0, 6, 11, pattern(6, 11, 16), min_code_size=4, interlaced=True),
    ], global_bits=3))
    # Noise in 256 colours fills the code table, so the encoder clears it mid-image.
    noise, seed = [], 12345
    for _ in range(80 * 64):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise.append(seed >> 23)
    write("gif", "table_reset.gif", gif(80, 64, [
        gif_image(0, 0, 80, 64, noise, min_code_size=8),
    ], global_bits=7))


# --- Pictures (PNG, JPEG, GIF) -------------------------------------------------------------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, rows, bit_depth=8, interlace=0, extra=b""):
    """rows: the raw bytes of each scanline, without the filter byte (filter 0 is used)."""
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, interlace)
    data = zlib.compress(b"".join(b"\x00" + row for row in rows))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra
            + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27,
          20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58,
          59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]


def jpeg(width, height, planes):
    """A baseline JPEG of one (grey) or three (YCbCr) full-resolution planes, each a list of rows of
    0..255 samples. Flat quantisation and Huffman tables of equal-length codes keep it short."""
    import math
    quant = [4] * 64
    dc_symbols = list(range(12))
    ac_symbols = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]
    dc_code = {sym: (i, 4) for i, sym in enumerate(dc_symbols)}
    ac_code = {sym: (i, 8) for i, sym in enumerate(ac_symbols)}

    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body

    def huffman_table(table_class, ident, symbols, length):
        counts = [0] * 16
        counts[length - 1] = len(symbols)
        return bytes([(table_class << 4) | ident]) + bytes(counts) + bytes(symbols)

    bits, nbits, out = 0, 0, bytearray()

    def put(code, length):
        nonlocal bits, nbits
        bits = (bits << length) | code
        nbits += length
        while nbits >= 8:
            byte = (bits >> (nbits - 8)) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
            nbits -= 8
        bits &= (1 << nbits) - 1

    def put_value(value):
        size = abs(value).bit_length()
        return size, (value if value >= 0 else value + (1 << size) - 1)

    cos = [[math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)] for u in range(8)]
    previous_dc = [0] * len(planes)
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for index, plane in enumerate(planes):
                block = [[plane[min(by + y, height - 1)][min(bx + x, width - 1)] - 128 for x in range(8)]
                         for y in range(8)]
                coefficients = []
                for v in range(8):
                    for u in range(8):
                        cu = math.sqrt(0.5) if u == 0 else 1.0
                        cv = math.sqrt(0.5) if v == 0 else 1.0
                        total = sum(block[y][x] * cos[u][x] * cos[v][y] for y in range(8) for x in range(8))
                        coefficients.append(round(0.25 * cu * cv * total / quant[v * 8 + u]))
                ordered = [coefficients[z] for z in ZIGZAG]
                size, value = put_value(ordered[0] - previous_dc[index])
                previous_dc[index] = ordered[0]
                put(*dc_code[size])
                if size:
                    put(value, size)
                run = 0
                for coefficient in ordered[1:]:
                    if coefficient == 0:
                        run += 1
                        continue
                    while run > 15:
                        put(*ac_code[0xF0])
                        run -= 16
                    size, value = put_value(coefficient)
                    put(*ac_code[(run << 4) | size])
                    put(value, size)
                    run = 0
                if run:
                    put(*ac_code[0x00])
    if nbits:
        put((1 << (8 - nbits)) - 1, 8 - nbits)

    components = len(planes)
    frame = struct.pack(">BHHB", 8, height, width, components) + b"".join(
        bytes([i + 1, 0x11, 0]) for i in range(components))
    scan = bytes([components]) + b"".join(bytes([i + 1, 0x00]) for i in range(components)) + bytes([0, 63, 0])
    return (b"\xff\xd8" + segment(0xDB, bytes([0]) + bytes(quant)) + segment(0xC0, frame)
            + segment(0xC4, huffman_table(0, 0, dc_symbols, 4) + huffman_table(1, 0, ac_symbols, 8))
            + segment(0xDA, scan) + bytes(out) + b"\xff\xd9")


def write_picture():
    rgba_rows = [bytes(v for x in range(8) for v in (x * 32, y * 32, 128, 255 - x * 16)) for y in range(6)]
    write("picture", "rgba.png", png(8, 6, 6, rgba_rows))
    write("picture", "palette_with_transparency.png", png(4, 4, 3, [bytes([0x1B]) for _ in range(4)],
                                                            bit_depth=2, extra=png_chunk(b"PLTE", palette(4))
                                                            + png_chunk(b"tRNS", b"\x00\x80")))
    write("picture", "grey16_interlaced.png", png(1, 1, 0, [b"\x12\x34"], bit_depth=16, interlace=1))
    grey = [[(x * 29 + y * 17) & 0xFF for x in range(16)] for y in range(8)]
    write("picture", "grey.jpg", jpeg(16, 8, [grey]))
    write("picture", "colour.jpg", jpeg(8, 8, [[[(x * 32) & 0xFF for x in range(8)] for _ in range(8)],
                                               [[128] * 8 for _ in range(8)],
                                               [[(y * 30) & 0xFF for _ in range(8)] for y in range(8)]]))
    write("picture", "still.gif", gif(8, 8, [gif_image(0, 0, 8, 8, pattern(8, 8, 4))]))
    write("picture", "animated.gif", gif(4, 4, [
        graphic_control(10, disposal=2, transparent=1),
        gif_image(0, 0, 4, 4, pattern(4, 4, 4)),
        gif_image(1, 1, 2, 2, [3] * 4, local_bits=1),
    ]))
    # A PNG cut short inside its image data once crashed the program.
    write("picture", "damaged_cut.png", png(8, 6, 6, rgba_rows)[:95])


def main():
    write_midi_import()
    write_audition()
    write_mpe_json()
    write_saved_state()
    write_gif()
    write_picture()
    return 0


if __name__ == "__main__":
    sys.exit(main())
