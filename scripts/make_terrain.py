#!/usr/bin/env python3
"""Draws the welcome illustration: layered hills under a low sun, in the brand palette.

Writes brand/terrain-welcome.png (640x360) and brand/terrain-welcome@2x.png (1280x720).
The sky is transparent so the welcome card's own gradient shows through above the hills.
Standard library only; the output is byte-for-byte the same on every run.
"""

import math
import os
import struct
import zlib

WIDTH, HEIGHT = 640, 360
SUBSAMPLES = 4  # horizontal samples per pixel; vertical edge coverage is computed exactly

CREAM = (0xF6, 0xF3, 0xEC)
ORANGE = (0xEC, 0x5B, 0x2A)
ORANGE_BRIGHT = (0xFF, 0x6B, 0x3D)
TEAL_DEEP = (0x0A, 0x1F, 0x1B)
TEAL = (0x12, 0x3A, 0x34)
TEAL_MID = (0x15, 0x40, 0x3A)
TEAL_LIGHT = (0x2A, 0x6B, 0x5E)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


# Each hill: crest height as a fraction of the image height, sine terms (amplitude, cycles
# across the width, phase), colour at the crest and deep below it, and its contour lines.
HILLS = [
    {
        "base": 0.50,
        "waves": [(0.050, 0.9, 0.6), (0.022, 2.3, 2.1), (0.008, 5.1, 0.3)],
        "top": mix(TEAL_LIGHT, CREAM, 0.36),
        "bottom": mix(TEAL_LIGHT, CREAM, 0.16),
        "depth": 0.22,
        "contours": [],
    },
    {
        "base": 0.61,
        "waves": [(0.060, 0.7, 3.4), (0.020, 1.9, 0.9), (0.007, 4.4, 1.7)],
        "top": mix(TEAL_LIGHT, CREAM, 0.12),
        "bottom": TEAL_LIGHT,
        "depth": 0.20,
        "contours": [(0.030, CREAM, 0.16), (0.062, CREAM, 0.10)],
    },
    {
        "base": 0.72,
        "waves": [(0.055, 0.8, 5.2), (0.024, 1.6, 2.8), (0.006, 3.9, 4.0)],
        "top": mix(TEAL_MID, TEAL_LIGHT, 0.35),
        "bottom": TEAL_MID,
        "depth": 0.18,
        "contours": [(0.026, ORANGE_BRIGHT, 0.55), (0.054, CREAM, 0.10), (0.084, CREAM, 0.07)],
    },
    {
        "base": 0.85,
        "waves": [(0.045, 0.6, 1.2), (0.018, 1.7, 4.6), (0.005, 4.8, 2.2)],
        "top": TEAL,
        "bottom": TEAL_DEEP,
        "depth": 0.14,
        "contours": [(0.030, CREAM, 0.08), (0.060, CREAM, 0.05)],
    },
]

SUN_CENTRE = (0.70, 0.44)  # fractions of width and height; it sits half behind the far hill
SUN_RADIUS = 0.115  # fraction of the height
GLOW_RADIUS = 0.60


def crest(hill, u):
    h = hill["base"]
    for amp, cycles, phase in hill["waves"]:
        h += amp * math.sin(2.0 * math.pi * cycles * u + phase)
    return h


def over(dst, colour, alpha):
    """Composites a straight-alpha colour over a premultiplied pixel."""
    if alpha <= 0.0:
        return dst
    r, g, b, a = dst
    k = 1.0 - alpha
    return (
        colour[0] * alpha + r * k,
        colour[1] * alpha + g * k,
        colour[2] * alpha + b * k,
        alpha + a * k,
    )


def render(scale):
    w, h = WIDTH * scale, HEIGHT * scale
    line_half = 0.6 * scale  # contour lines stay a hair over one device pixel wide
    sun_cx, sun_cy = SUN_CENTRE[0] * w, SUN_CENTRE[1] * h
    sun_r, glow_r = SUN_RADIUS * h, GLOW_RADIUS * h

    # Crest heights in pixels at each horizontal subsample, per hill.
    offsets = [(i + 0.5) / SUBSAMPLES for i in range(SUBSAMPLES)]
    crests = [[[crest(hill, (x + o) / w) * h for o in offsets] for x in range(w)] for hill in HILLS]

    rows = []
    for y in range(h):
        row = bytearray()
        yc = y + 0.5
        for x in range(w):
            px = (0.0, 0.0, 0.0, 0.0)

            dx, dy = x + 0.5 - sun_cx, yc - sun_cy
            d = math.hypot(dx, dy)
            if d < glow_r:
                glow = (1.0 - d / glow_r) ** 2.2
                px = over(px, ORANGE, 0.42 * glow)
            if d < sun_r + 1.0:
                # Warm centre fading to the brand orange at the rim.
                disc = clamp01(sun_r - d + 0.5)
                px = over(px, mix(mix(ORANGE_BRIGHT, CREAM, 0.35), ORANGE_BRIGHT, (d / sun_r) ** 2), disc)

            for hill, heights in zip(HILLS, crests):
                col = heights[x]
                lo, hi = min(col), max(col)
                if y + 1 <= lo:
                    continue
                if y >= hi:
                    cover = 1.0
                else:
                    cover = sum(clamp01(y + 1 - c) for c in col) / SUBSAMPLES
                top = sum(col) / SUBSAMPLES
                shade = clamp01((yc - top) / (hill["depth"] * h))
                px = over(px, mix(hill["top"], hill["bottom"], shade), cover)
                for offset, colour, strength in hill["contours"]:
                    off = offset * h
                    # Contours fade out with depth like the folds of a real slope.
                    fade = 1.0 - clamp01((off / h) / (hill["depth"] * 0.9))
                    near = 0.0
                    for c in col:
                        near += clamp01(line_half + 0.5 - abs(yc - (c + off)))
                    if near:
                        px = over(px, colour, strength * fade * near / SUBSAMPLES * cover)

            r, g, b, a = px
            if a <= 0.0:
                row += b"\0\0\0\0"
            else:
                row += bytes(
                    (
                        min(255, round(r / a)),
                        min(255, round(g / a)),
                        min(255, round(b / a)),
                        min(255, round(a * 255)),
                    )
                )
        rows.append(bytes(row))
    return w, h, rows


def filtered(rows, stride):
    """Picks per row whichever of the None, Sub and Up filters leaves the smallest bytes."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        sub = bytes((row[i] - (row[i - stride] if i >= stride else 0)) & 0xFF for i in range(len(row)))
        up = bytes((a - b) & 0xFF for a, b in zip(row, prev))
        choices = [(0, row), (1, sub), (2, up)]
        kind, data = min(choices, key=lambda c: sum(v if v < 128 else 256 - v for v in c[1]))
        out.append(kind)
        out += data
        prev = row
    return bytes(out)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, w, h, rows):
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = zlib.compress(filtered(rows, 4), 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", data))
        f.write(chunk(b"IEND", b""))


def main():
    here = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "brand")
    for scale, name in ((1, "terrain-welcome.png"), (2, "terrain-welcome@2x.png")):
        w, h, rows = render(scale)
        path = os.path.join(here, name)
        write_png(path, w, h, rows)
        print(f"{name}: {w}x{h}, {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
