#!/usr/bin/env python3
"""Draws the panel's pictures into this directory: the program icon (32 x 32 and 16 x 16,
16 colours), the two lamp bitmaps (14 x 28) and the about-box picture (364 x 148, 24 bits).

Python's standard library only. Run it again after changing a drawing and commit the
results; the build uses the committed files.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 colours of the standard VGA palette, which every 16-colour icon is drawn in.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)

BUTTON_FACE = (192, 192, 192)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def supersampled(width, height, shade, factor=4):
    """Renders shade(x, y) -> (r, g, b) with factor x factor samples per pixel."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0, 0, 0]
            for sy in range(factor):
                for sx in range(factor):
                    c = shade(x + (sx + 0.5) / factor, y + (sy + 0.5) / factor)
                    for i in range(3):
                        acc[i] += c[i]
            row.append(tuple(round(v / factor ** 2) for v in acc))
        rows.append(row)
    return rows


def write_bmp24(name, rows):
    """Writes rows of (r, g, b), top row first, as a bottom-up 24-bit BMP."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835,
                       0, 0)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(header + info + pixels)


def icon_image(size, index_at):
    """One 4-bit icon image: header, palette, colour bits and transparency mask."""
    colour_stride = ((size * 4 + 31) // 32) * 4
    mask_stride = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        line = bytearray(colour_stride)
        mask_line = bytearray(mask_stride)
        for x in range(size):
            index = index_at(x, y, size)
            if index is None:
                mask_line[x // 8] |= 0x80 >> (x % 8)
                index = 0
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colour += line
        mask += mask_line
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, len(colour) + len(mask),
                       0, 0, 16, 0)
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in VGA)
    return info + palette + colour + mask


def icon_pixel(x, y, size):
    """The program icon: a radio mast sending waves, with a red and a green lamp."""
    s = size / 32.0
    cx, cy = (x + 0.5) / s, (y + 0.5) / s  # in the 32 x 32 grid
    # Rounded dark-blue plate.
    if not (1 <= cx <= 31 and 1 <= cy <= 31):
        return None
    corner = 5
    for ox, oy in ((1 + corner, 1 + corner), (31 - corner, 1 + corner),
                   (1 + corner, 31 - corner), (31 - corner, 31 - corner)):
        if (abs(cx - 16) > 15 - corner and abs(cy - 16) > 15 - corner and
                math.hypot(cx - ox, cy - oy) > corner and
                (cx - 16) * (ox - 16) > 0 and (cy - 16) * (oy - 16) > 0):
            return None
    # Waves around the tip of the mast at (12, 11).
    r = math.hypot(cx - 12, cy - 11)
    angle = math.degrees(math.atan2(cy - 11, cx - 12))
    if -70 <= angle <= 70 or angle >= 110 or angle <= -110:
        for radius in (5, 9):
            if abs(r - radius) <= 1.0 * max(1.0, 1 / s / 1.5):
                return YELLOW
    # Mast: a narrow triangle from the tip down to the base.
    if 11 <= cy <= 27:
        half = 0.6 + (cy - 11) * 0.22
        if abs(cx - 12) <= half:
            return WHITE if abs(cx - 12) <= half - 1.0 / s or size == 16 else SILVER
    if r <= 1.8:
        return WHITE
    # Lamps on the right: red above green.
    if math.hypot(cx - 25, cy - 21) <= 3.2:
        return RED
    if math.hypot(cx - 25, cy - 27) <= 3.2:
        return DARK_GREEN
    return NAVY


def write_icon(name):
    images = [icon_image(size, icon_pixel) for size in (32, 16)]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, image in zip((32, 16), images):
        entries += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(directory + entries + b''.join(images))


def lamp_shade(red_lit):
    lit_red, dark_red = (255, 40, 30), (90, 20, 18)
    lit_green, dark_green = (40, 235, 60), (18, 70, 24)

    def lamp(x, y, cy, base, lit):
        d = math.hypot(x - 7, y - cy)
        if d > 6.2:
            return None
        if d > 5.2:
            return (40, 40, 40)  # bezel
        colour = base
        if lit:
            # A bright spot up and to the left, as on a domed lens.
            glow = max(0.0, 1 - math.hypot(x - 5.5, y - (cy - 1.8)) / 3.2)
            colour = mix(base, (255, 255, 230), glow * 0.75)
        else:
            colour = mix(base, (0, 0, 0), min(1.0, d / 5.2) * 0.4)
        return colour

    def shade(x, y):
        c = lamp(x, y, 7, lit_red if red_lit else dark_red, red_lit)
        if c is None:
            c = lamp(x, y, 21, dark_green if red_lit else lit_green, not red_lit)
        return c if c is not None else BUTTON_FACE

    return shade


def fsk_level(x):
    """An FSK trace: 1200 Hz and 1800 Hz bits across the picture, phase continuous."""
    bits = [1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1]
    bit_width = 364 / len(bits)
    phase = 0.0
    for i, bit in enumerate(bits):
        cycles = 1.0 if bit else 1.5
        start = i * bit_width
        if x < start + bit_width:
            return math.sin(phase + 2 * math.pi * cycles * (x - start) / bit_width)
        phase += 2 * math.pi * cycles
    return 0.0


TRACE_STEP = 0.25
TRACE = [60 - 34 * fsk_level(i * TRACE_STEP) for i in range(int(364 / TRACE_STEP) + 1)]


def trace_distance(x, y):
    """Distance from (x, y) to the FSK trace, taken as line segments between its samples."""
    centre = int(x / TRACE_STEP)
    best = 99.0
    for i in range(max(0, centre - 12), min(len(TRACE) - 1, centre + 12)):
        ax, ay = i * TRACE_STEP, TRACE[i]
        dx, dy = TRACE_STEP, TRACE[i + 1] - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(ax + t * dx - x, ay + t * dy - y))
    return best


def about_shade(x, y):
    top, bottom = (12, 28, 70), (20, 90, 120)
    c = mix(top, bottom, y / 148)
    # Faint grid, like a scope screen.
    if int(x) % 26 == 0 or int(y) % 26 == 0:
        c = mix(c, (90, 140, 170), 0.35)
    # The FSK trace.
    d = trace_distance(x, y) if 20 <= y <= 100 else 99.0
    if d < 6:
        c = mix(c, (255, 220, 60), max(0.0, 1 - d / 2.2) if d > 1.2 else 1.0)
        if 1.2 < d < 6:
            c = mix(c, (255, 220, 60), 0.15 * (1 - d / 6))
    # A row of twelve nibble cells: one FMS frame.
    if 112 <= y <= 132:
        for k in range(12):
            left = 20 + k * 27
            if left <= x <= left + 22:
                colours = [(230, 80, 60)] * 2 + [(90, 170, 230)] * 6 + [(250, 200, 70)] * 2 + \
                          [(120, 220, 120)] * 2
                edge = x - left < 1.2 or left + 22 - x < 1.2 or y - 112 < 1.2 or 132 - y < 1.2
                return (240, 240, 240) if edge else colours[k]
    return c


def main():
    write_icon('quorvel.ico')
    write_bmp24('lamp_idle.bmp', supersampled(14, 28, lamp_shade(red_lit=True)))
    write_bmp24('lamp_busy.bmp', supersampled(14, 28, lamp_shade(red_lit=False)))
    write_bmp24('about.bmp', supersampled(364, 148, about_shade, factor=2))


if __name__ == '__main__':
    main()
