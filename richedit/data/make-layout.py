#!/usr/bin/env python3
"""Draws the paragraph dialog's four button pictures and writes them into its stored layout.

Each is a 24 x 24 sixteen-colour bitmap in a speed button's glyph data form: the 32-bit size,
then the BMP file. The bottom-left pixel's colour (silver) is see-through on the button.
Run it after changing DiPara.lay.in; it writes DiPara.lay beside it.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The demo's picture writer: one encoder for the classic bitmap form.
_source = importlib.util.spec_from_file_location(
    "demo_layout", os.path.join(HERE, "..", "..", "demo", "data", "make-layout.py"))
_demo = importlib.util.module_from_spec(_source)
_source.loader.exec_module(_demo)

SILVER = (192, 192, 192)
BLACK = (0, 0, 0)
NAVY = (0, 0, 128)

# Text lines: one pixel high, three pixels apart, of varied length.
ROWS = (4, 7, 10, 13, 16, 19)
LENGTHS = (18, 12, 16, 10, 18, 12)


def canvas():
    return [[SILVER] * 24 for _ in range(24)]


def glyph(px):
    """The glyph data: the bitmap's classic picture form without its class name."""
    data = _demo.bmp(24, 24, px, 4)
    assert data[1:8] == b"TBitmap"
    return data[8:]


def aligned(where):
    px = canvas()
    for y, n in zip(ROWS, LENGTHS):
        if where == "left":
            start = 3
        elif where == "right":
            start = 21 - n
        else:
            start = 12 - n // 2
        for x in range(start, start + n):
            px[y][x] = BLACK
    return glyph(px)


def bullets():
    px = canvas()
    for top in (4, 10, 16):
        # A round bullet: a 4 x 4 square without its corners.
        for dy in range(4):
            for dx in range(4):
                if (dx in (0, 3)) and (dy in (0, 3)):
                    continue
                px[top + dy][3 + dx] = NAVY
        for x in range(10, 21):
            px[top + 1][x] = BLACK
            px[top + 2][x] = BLACK if x < 17 else SILVER
    return glyph(px)


def hexlines(data, indent):
    text = data.hex().upper()
    return "\n".join(indent + text[i:i + 64] for i in range(0, len(text), 64))


def main():
    with open(os.path.join(HERE, "..", "DiPara.lay.in"), encoding="utf-8") as f:
        layout = f.read()
    for name, data in (("{GLYPH_LEFT}", aligned("left")), ("{GLYPH_CENTER}", aligned("center")),
                       ("{GLYPH_RIGHT}", aligned("right")), ("{GLYPH_BULLETS}", bullets())):
        layout = layout.replace(name, "{\n" + hexlines(data, "      ") + "}")
    with open(os.path.join(HERE, "..", "DiPara.lay"), "w", encoding="utf-8") as f:
        f.write(layout)


if __name__ == "__main__":
    main()
