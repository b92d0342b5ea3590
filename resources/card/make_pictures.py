#!/usr/bin/env python3
"""Draws the background picture of the card viewer's area: a soft grey-blue gradient with a faint
diagonal weave, stretched over the area behind the card.

Run from anywhere: python3 resources/card/make_pictures.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ui"))
from make_pictures import png  # noqa: E402


def make_view_background():
    w, h = 256, 256
    top, bottom = (0xEE, 0xF2, 0xF6), (0xD6, 0xDE, 0xE7)
    rgba = []
    for y in range(h):
        t = y / (h - 1)
        base = [a + (b - a) * t for a, b in zip(top, bottom)]
        for x in range(w):
            weave = 2.0 * math.sin((x + y) * math.pi / 16) * math.sin((x - y) * math.pi / 16)
            rgba += [max(0, min(255, round(c + weave))) for c in base] + [255]
    png(os.path.join(HERE, "viewcard_bg.png"), w, h, rgba)


if __name__ == "__main__":
    make_view_background()
