#!/usr/bin/env python3
"""Draws the pictures of the dialog and page bases: the title-bar close button, the two image-button
sets (close, refresh) and the animated wait picture.

Only the standard library is used: shapes are given as distance functions, sampled 4 x 4 times per
pixel for smooth edges, and written as PNG (zlib) and GIF (LZW) by hand.
Run from anywhere: python3 resources/ui/make_pictures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(w, h, inside):
    """Fraction of each pixel for which inside(x, y) holds (pixel centres at +0.5)."""
    cov = []
    for y in range(h):
        row = []
        for x in range(w):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                        hits += 1
            row.append(hits / (SS * SS))
        cov.append(row)
    return cov


def png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def layers_to_rgba(w, h, layers, background=None):
    """Paints (coverage, (r, g, b)) layers in order over a transparent or solid background."""
    out = []
    for y in range(h):
        for x in range(w):
            r, g, b, a = (background + (1.0,)) if background else (0, 0, 0, 0.0)
            for cov, (lr, lg, lb) in layers:
                c = cov[y][x]
                if c <= 0:
                    continue
                na = c + a * (1 - c)
                r = (lr * c + r * a * (1 - c)) / na
                g = (lg * c + g * a * (1 - c)) / na
                b = (lb * c + b * a * (1 - c)) / na
                a = na
            out += [round(r), round(g), round(b), round(a * 255)]
    return out


def cross(w, h, size, width):
    cx, cy, s = w / 2, h / 2, size / 2
    return coverage(w, h, lambda x, y: min(seg_dist(x, y, cx - s, cy - s, cx + s, cy + s),
                                           seg_dist(x, y, cx - s, cy + s, cx + s, cy - s)) <= width / 2)


def disc(w, h, radius):
    cx, cy = w / 2, h / 2
    return coverage(w, h, lambda x, y: math.hypot(x - cx, y - cy) <= radius)


def refresh_arrow(w, h, radius, width):
    """A ring open at the top right with an arrow head at the gap, turning clockwise."""
    cx, cy = w / 2, h / 2
    gap_from, gap_to = -80.0, -20.0  # degrees, y down

    def inside(x, y):
        ang = math.degrees(math.atan2(y - cy, x - cx))
        ring = abs(math.hypot(x - cx, y - cy) - radius) <= width / 2 and not (gap_from < ang < gap_to)
        if ring:
            return True
        # arrow head at the gap's end (angle gap_from), pointing along the clockwise direction
        a = math.radians(gap_from)
        tipx, tipy = cx + radius * math.cos(a), cy + radius * math.sin(a)
        tx, ty = -math.sin(a), math.cos(a)  # clockwise tangent is (-sin, cos) for y down
        tx, ty = -tx, -ty  # the head points away from the ring, into the gap
        nx, ny = math.cos(a), math.sin(a)
        hl, hw = width * 2.2, width * 2.0
        px, py = x - tipx, y - tipy
        u = px * tx + py * ty  # along the head, 0 at the base, hl at the point
        v = px * nx + py * ny
        return 0 <= u <= hl and abs(v) <= hw * (1 - u / hl)

    return coverage(w, h, inside)


def make_pngs():
    white = (255, 255, 255)
    # Title-bar close button: a white cross over whatever colour the button panel shows.
    png(os.path.join(HERE, "frmclose.png"), 40, 32,
        layers_to_rgba(40, 32, [(cross(40, 32, 11, 1.6), white)]))

    # Close image of the card views (24 x 24): grey at rest, red under the mouse, dark red pressed.
    x = cross(24, 24, 9, 1.8)
    d = disc(24, 24, 10.5)
    for name, ring, mark in (("def", None, (0x80, 0x80, 0x80)),
                             ("on", (0xDE, 0x02, 0x02), white),
                             ("down", (0xB2, 0x00, 0x00), white)):
        layers = ([(d, ring)] if ring else []) + [(x, mark)]
        png(os.path.join(HERE, "tesselviewclose_%s.png" % name), 24, 24,
            layers_to_rgba(24, 24, layers))

    # Refresh image (24 x 24): green arrow; lighter under the mouse, darker while pressed.
    arrow = refresh_arrow(24, 24, 7.0, 2.2)
    for name, colour in (("def", (0x15, 0x8D, 0x20)), ("on", (0x2E, 0xB8, 0x3C)),
                         ("down", (0x0B, 0x5E, 0x14))):
        png(os.path.join(HERE, "refresh_%s.png" % name), 24, 24,
            layers_to_rgba(24, 24, [(arrow, colour)]))


def lzw(indices, min_size):
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {(i,): i for i in range(clear)}, eoi + 1

    table, next_code = reset()
    emit(clear)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        emit(table[w])
        if next_code < 4096:
            table[wk] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table, next_code = reset()
            size = min_size + 1
        w = (k,)
    if w:
        emit(table[w])
    emit(eoi)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(path, w, h, palette, frames, delay_cs):
    bits = max(1, math.ceil(math.log2(len(palette))))
    palette = palette + [(0, 0, 0)] * ((1 << bits) - len(palette))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", w, h, 0x80 | 0x70 | (bits - 1), 0, 0)
    for r, g, b in palette:
        data += bytes((r, g, b))
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    min_size = max(2, bits)
    for frame in frames:
        data += b"\x21\xF9\x04" + struct.pack("<BHB", 0x04, delay_cs, 0) + b"\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        data += bytes((min_size,))
        body = lzw(frame, min_size)
        for i in range(0, len(body), 255):
            part = body[i:i + 255]
            data += bytes((len(part),)) + part
        data += b"\x00"
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


def make_wait_gif():
    """32 x 32 spinner on white: twelve dots around a circle, the leading one darkest."""
    w = h = 32
    levels = 64
    green = (0x15, 0x8D, 0x20)
    palette = [tuple(round(255 + (c - 255) * i / (levels - 1)) for c in green)
               for i in range(levels)]
    dots = 12
    centres = [(16 + 11 * math.cos(2 * math.pi * i / dots - math.pi / 2),
                16 + 11 * math.sin(2 * math.pi * i / dots - math.pi / 2)) for i in range(dots)]
    covs = [coverage(w, h, lambda x, y, c=c: math.hypot(x - c[0], y - c[1]) <= 2.6)
            for c in centres]
    frames = []
    for f in range(dots):
        strength = [0.0] * (w * h)
        for i in range(dots):
            age = (f - i) % dots  # 0 for the leading dot
            intensity = 1.0 - age / dots * 0.85
            for y in range(h):
                for x in range(w):
                    c = covs[i][y][x]
                    if c:
                        strength[y * w + x] = max(strength[y * w + x], c * intensity)
        frames.append([round(s * (levels - 1)) for s in strength])
    # Shown at ten times normal speed, so 60 cs per frame becomes 60 ms.
    gif(os.path.join(HERE, "wait.gif"), w, h, palette, frames, 60)


if __name__ == "__main__":
    make_pngs()
    make_wait_gif()
