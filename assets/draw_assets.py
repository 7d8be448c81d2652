#!/usr/bin/env python3
"""Draws marlenby's pictures, icons, mouse pointer and sample collection.

Everything is drawn from simple vector shapes with ImageMagick's `convert`;
nothing is random except what comes from fixed-seed generators, so a run
gives the same files each time (for the same ImageMagick version).

Usage: draw_assets.py ASSETS_DIR
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys

FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf",
]
FONT = next((f for f in FONT_CANDIDATES if os.path.isfile(f)), None)

# Settings that keep the output free of time stamps and other run-dependent
# metadata.
PNG_OUT = ["-strip", "-define", "png:exclude-chunks=date,time"]


def run(args, capture=False):
    """Runs ImageMagick's convert with the given arguments."""
    cmd = ["convert", *args]
    result = subprocess.run(cmd, check=True, stdout=subprocess.PIPE if capture else None)
    return result.stdout if capture else None


def rgba_pixels(path):
    """Returns (width, height, list of (r, g, b, a)) of an image file."""
    size = run([path, "-format", "%w %h", "info:"], capture=True).split()
    w, h = int(size[0]), int(size[1])
    raw = run([path, "-depth", "8", "rgba:-"], capture=True)
    return w, h, [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]


def f1(v):
    return f"{v:.1f}"


def pts(points):
    return " ".join(f"{f1(x)},{f1(y)}" for x, y in points)


# ---------------------------------------------------------------------------
# Horse shapes, drawn in a 100-unit box with the ground at y = 100, facing
# right. The standing and grazing poses share the body, legs and tail.

HORSE_BODY = ("M 20,44 C 28,37 50,39 62,37 C 68,36 72,35 76,37 C 80,42 81,52 78,58 "
              "C 76,62 73,64 70,65 C 60,68 45,68 36,66 C 28,65 20,60 18,52 C 18,48 19,46 20,44 Z")
HORSE_FRONT_LEG = ("M 71,58 L 78,58 C 78,66 77,72 76,78 C 75.8,84 75.6,89 75.6,93 "
                   "C 76.2,95 77,96.5 77.6,98 L 77.8,100 L 72.6,100 L 72.8,97 C 73,95 73,94 72.9,93 "
                   "C 72.7,89 72.6,84 72.5,78 C 71.5,72 70.5,64 71,58 Z")
HORSE_HIND_LEG = ("M 20,48 L 38,60 C 39,66 36,71 32,75 C 30,77 29,80 29,83 C 28.8,87 28.6,91 28.6,94 "
                  "C 29.2,96 29.8,97.5 30.4,98 L 30.6,100 L 25.4,100 L 25.6,97 C 25.8,95 25.8,94 25.6,93 "
                  "C 25.4,89 25.2,86 25,84 C 24.5,82.5 23.6,82 23.2,80.5 C 22.6,77 21.5,74 20.5,71 "
                  "C 18.5,66 17.5,58 18,52 Z")
HORSE_TAIL = ("M 19,44 C 12,46 9,58 9,72 C 9,77 10,80 12,82 C 14,76 14,68 16,60 "
              "C 17,54 18,50 21,47 Z")
HORSE_NECK_UP = ("M 62,40 C 66,36 70,30 74,24 C 77,19 80,15 83,13.5 L 83,6 L 86.5,11.5 "
                 "C 88,13 89,14 90,15 C 94,21 99,28 102.5,33 C 104,35.5 103,39 100,39.5 "
                 "C 98.5,39.7 97,39.5 96,39 C 93,37.5 90,36.5 88,36 C 85,37 83,44 82.5,50 "
                 "C 82,54 80,58 76,62 L 70,58 Z")
HORSE_MANE_UP = ("M 61,40.5 C 65,36 69,29 73,23 C 76,18 79,15 83,13 L 84.5,16.5 "
                 "C 81,18 78,22 75.5,27 C 72,33 69,38 66.5,42 Z")
HORSE_NECK_DOWN = ("M 62,40 C 70,34 78,38 83,48 C 86,54 88,62 89,70 L 92,67 L 91.5,72 "
                   "C 93,78 95,88 96,95 C 96.5,98 95,99.5 93,99 C 91,98 90,96 89.5,93 "
                   "C 88.5,88 87,84 85,80 C 84,78 83,77 82,76 C 80,70 78,64 76,60 L 70,58 Z")
HORSE_MANE_DOWN = ("M 61,40.5 C 70,33.5 79,37 84,47.5 C 87,54 89,62 89.5,70 L 86.5,70 "
                   "C 85.5,63 83.5,56 80.5,50.5 C 76,43 70,40.5 65,43 Z")

# A horse's head and neck, used for the icon and close-up pictures.
HEAD = ("M 30,97 C 28,75 30,55 38,38 C 40,33 42,28 44,24 L 42,7 L 53,20 C 58,20 64,24 68,30 "
        "C 76,42 84,54 88,62 C 91,67 89,73 84,74 C 80,75 76,73 73,71 C 70,69 66,66 62,66 "
        "C 56,66 54,72 56,80 C 58,86 60,91 62,97 Z")
HEAD_MANE = ("M 31,97 C 29,75 31,55 39,38 C 41,33 43,28 45,24 L 40,21 C 36,26 30,32 26,40 "
             "C 22,50 20,70 19,97 Z")


def horse(x, ground, height, coat, facing=1, pose="stand", mane=None, far=None, blaze=None):
    """MVG for a horse whose feet stand on `ground` around `x`, `height` pixels tall."""
    s = height / 100.0
    mane = mane or coat
    far = far or coat
    neck, mane_path = ((HORSE_NECK_UP, HORSE_MANE_UP) if pose == "stand"
                       else (HORSE_NECK_DOWN, HORSE_MANE_DOWN))
    m = [
        "push graphic-context",
        f"translate {x:.2f},{ground:.2f}",
        f"scale {facing * s:.5f},{s:.5f}",
        "translate -56,-100",
        "stroke none",
        f"fill '{far}'",
        "push graphic-context translate 6,0", f"path '{HORSE_HIND_LEG}'", "pop graphic-context",
        "push graphic-context translate -6,0", f"path '{HORSE_FRONT_LEG}'", "pop graphic-context",
        f"fill '{mane}'", f"path '{HORSE_TAIL}'",
        f"fill '{coat}'",
        f"path '{HORSE_BODY}'", f"path '{HORSE_HIND_LEG}'", f"path '{HORSE_FRONT_LEG}'",
        f"path '{neck}'",
        f"fill '{mane}'", f"path '{mane_path}'",
    ]
    if blaze and pose == "stand":
        m += [f"fill '{blaze}'",
              "path 'M 90.5,17 C 94,22 98,28 100.5,33 L 99,34 C 96,29 92.5,23 89.5,18.5 Z'"]
    m.append("pop graphic-context")
    return "\n".join(m)


def horse_head(x, y, size, coat, mane, facing=1, eye="#1b0f08"):
    """MVG for a horse's head and neck in a size x size box at (x, y)."""
    s = size / 100.0
    return "\n".join([
        "push graphic-context",
        f"translate {x + (size if facing < 0 else 0):.2f},{y:.2f}",
        f"scale {facing * s:.5f},{s:.5f}",
        "stroke none",
        f"fill '{coat}'", f"path '{HEAD}'",
        f"fill '{mane}'", f"path '{HEAD_MANE}'",
        f"fill '{eye}'", "circle 58,36 58,40",
        "fill '#00000060'", "circle 83,66 83,68.5",
        "pop graphic-context",
    ])


# ---------------------------------------------------------------------------
# Scene building blocks. A Scene collects convert arguments that draw layer
# upon layer onto one canvas.

def ridge(w, base, waves, step=None):
    """Points of a hill line: base height plus a sum of (amplitude, wavelength, phase) waves."""
    step = step or max(2.0, w / 240.0)
    points = []
    n = int(math.ceil(w / step))
    for i in range(n + 1):
        x = min(w, i * step)
        y = base + sum(a * math.sin(2 * math.pi * x / lam + ph) for a, lam, ph in waves)
        points.append((x, y))
    return points


def vgrad_args(w, h, stops):
    """Arguments that make a w x h image with a vertical gradient through (position, colour) stops."""
    args = ["("]
    heights = []
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        seg = int(round(p1 * h)) - int(round(p0 * h))
        if seg > 0:
            heights.append(seg)
            args += ["-size", f"1x{seg}", f"gradient:{c0}-{c1}"]
    if sum(heights) != h:
        raise ValueError("gradient stops must run from 0 to 1")
    args += ["-append", "+repage", "-scale", f"{w}x{h}!", "+repage", ")"]
    return args


class Scene:
    def __init__(self, w, h, sky):
        self.w, self.h = w, h
        self.args = vgrad_args(w, h, sky)

    def draw(self, mvg):
        self.args += ["-draw", mvg]

    def glow(self, x, y, radius, colour):
        self.args += ["(", "-size", f"{self.w}x{self.h}",
                      "-define", f"gradient:center={x:.0f},{y:.0f}",
                      "-define", f"gradient:radii={radius:.0f},{radius:.0f}",
                      f"radial-gradient:{colour}-black",
                      "+define", "gradient:center", "+define", "gradient:radii", ")",
                      "-compose", "Screen", "-composite", "-compose", "Over"]

    def soft(self, mvg, blur):
        """Draws on a see-through layer, softens it and lays it over the canvas."""
        self.args += ["(", "-size", f"{self.w}x{self.h}", "xc:none", "-draw", mvg,
                      "-channel", "RGBA", "-blur", f"0x{blur}", "+channel", ")",
                      "-compose", "Over", "-composite"]

    def shaded(self, shape_mvg, stops, blur=None):
        """Fills a shape (drawn in white) with a vertical gradient."""
        self.args += ["(", *vgrad_args(self.w, self.h, stops),
                      "(", "-size", f"{self.w}x{self.h}", "xc:black", "-draw",
                      "fill white stroke none " + shape_mvg]
        if blur:
            self.args += ["-blur", f"0x{blur}"]
        self.args += [")", "-alpha", "off", "-compose", "CopyOpacity", "-composite", ")",
                      "-compose", "Over", "-composite"]

    def hill(self, base, waves, stops, blur=None, step=None):
        line = ridge(self.w, base, waves, step)
        top = min(y for _, y in line)
        poly = "polygon " + pts(line + [(self.w, self.h + 2), (0, self.h + 2)])
        # stops run from the hill's highest point (0) to the bottom of the picture (1)
        rel, last = [], 0.0
        for p, c in stops:
            last = max(last, min(1.0, (top + p * (self.h - top)) / self.h))
            rel.append((last, c))
        clean = [(0.0, rel[0][1])] + rel + [(1.0, rel[-1][1])]
        self.shaded(poly, clean, blur)
        return line

    def caption(self, text):
        if FONT is None:
            return
        size = min(self.h / 11.0, self.w / (0.72 * max(6, len(text))))
        size = max(12, int(size))
        off = max(8, int(self.h / 28))
        shadow = max(1, size // 14)
        self.args += ["-font", FONT, "-pointsize", str(size), "-gravity", "South",
                      "-fill", "#00000090", "-stroke", "none",
                      "-annotate", f"+{shadow}+{off - shadow}", text,
                      "-fill", "white", "-stroke", "#1a1a1a", "-strokewidth", str(max(1, size // 24)),
                      "-annotate", f"+0+{off}", text,
                      "-stroke", "none", "+gravity"]

    def write(self, out, fmt_args):
        run([*self.args, *fmt_args, out])


def at_x(line, x):
    """Height of a hill line at x."""
    for (x0, y0), (x1, y1) in zip(line, line[1:]):
        if x0 <= x <= x1:
            t = 0 if x1 == x0 else (x - x0) / (x1 - x0)
            return y0 + t * (y1 - y0)
    return line[-1][1]


def cloud(cx, cy, size, colour="#ffffff", rng=None):
    rng = rng or random.Random(int(cx * 7 + cy * 13))
    m = [f"fill '{colour}' stroke none",
         f"ellipse {f1(cx)},{f1(cy)} {f1(size * 1.2)},{f1(size * 0.32)} 0,360"]
    for i in range(5):
        dx = (i - 2) * size * 0.42 + rng.uniform(-0.1, 0.1) * size
        r = size * (0.36 - abs(i - 2) * 0.08 + rng.uniform(-0.04, 0.04))
        m.append(f"circle {f1(cx + dx)},{f1(cy - r * 0.45)} {f1(cx + dx + r)},{f1(cy - r * 0.45)}")
    return "\n".join(m)


def tree(x, ground, height, leaf="#3f6d2e", light="#5d8f3f", trunk="#4a3324"):
    h = height
    m = [f"fill '{trunk}' stroke none",
         f"polygon {pts([(x - h * 0.05, ground), (x + h * 0.05, ground), (x + h * 0.03, ground - h * 0.55), (x - h * 0.03, ground - h * 0.55)])}",
         f"fill '{leaf}'"]
    blobs = [(0, -0.62, 0.3), (-0.2, -0.52, 0.22), (0.21, -0.5, 0.23), (-0.1, -0.8, 0.22),
             (0.12, -0.78, 0.22), (0.0, -0.45, 0.2)]
    for bx, by, br in blobs:
        m.append(f"circle {f1(x + bx * h)},{f1(ground + by * h)} {f1(x + bx * h + br * h)},{f1(ground + by * h)}")
    m.append(f"fill '{light}'")
    for bx, by, br in [(-0.12, -0.8, 0.12), (0.08, -0.68, 0.1), (-0.22, -0.58, 0.09)]:
        m.append(f"circle {f1(x + bx * h)},{f1(ground + by * h)} {f1(x + bx * h + br * h)},{f1(ground + by * h)}")
    return "\n".join(m)


def fence(x0, y0, x1, y1, h0, h1, posts, colour="#5b4030", light=None):
    """A post-and-rail fence from (x0, y0) to (x1, y1), posts h0..h1 tall; nearer posts spaced wider."""
    light = light or colour
    m = ["stroke none"]
    tops = []
    for i in range(posts):
        t = i / (posts - 1)
        # farther posts: equal steps in depth give shrinking steps on screen
        r = h0 / h1
        u = (1 - 1 / (1 + (r - 1) * t)) / (1 - 1 / r) if h0 != h1 else t
        px, py = x0 + (x1 - x0) * u, y0 + (y1 - y0) * u
        ph = h0 + (h1 - h0) * u
        tops.append((px, py, ph))
    for rail in (0.25, 0.62):
        for (ax, ay, ah), (bx, by, bh) in zip(tops, tops[1:]):
            ta, tb = ah * 0.07, bh * 0.07
            ya, yb = ay - ah * (1 - rail), by - bh * (1 - rail)
            m.append(f"fill '{colour}'")
            m.append(f"polygon {pts([(ax, ya - ta), (bx, yb - tb), (bx, yb + tb), (ax, ya + ta)])}")
            m.append(f"fill '{light}'")
            m.append(f"polygon {pts([(ax, ya - ta), (bx, yb - tb), (bx, yb - tb * 0.3), (ax, ya - ta * 0.3)])}")
    for px, py, ph in tops:
        pw = ph * 0.09
        m.append(f"fill '{colour}'")
        m.append(f"polygon {pts([(px - pw, py), (px + pw, py), (px + pw, py - ph), (px, py - ph - pw * 0.7), (px - pw, py - ph)])}")
        m.append(f"fill '{light}'")
        m.append(f"polygon {pts([(px - pw, py), (px - pw * 0.35, py), (px - pw * 0.35, py - ph - pw * 0.45), (px, py - ph - pw * 0.7), (px - pw, py - ph)])}")
    return "\n".join(m)


def grass(w, y0, y1, count, colours, seed, height=(6, 18), width=1.5):
    rng = random.Random(seed)
    m = ["fill none", f"stroke-width {width}", "stroke-linecap round"]
    for _ in range(count):
        x = rng.uniform(0, w)
        y = rng.uniform(y0, y1)
        depth = (y - y0) / max(1.0, y1 - y0)
        hh = (height[0] + (height[1] - height[0]) * depth) * rng.uniform(0.6, 1.2)
        lean = rng.uniform(-0.5, 0.5) * hh
        c = colours[int(rng.random() * len(colours))]
        m.append(f"stroke '{c}' path 'M {f1(x)},{f1(y)} Q {f1(x + lean * 0.2)},{f1(y - hh * 0.6)} {f1(x + lean)},{f1(y - hh)}'")
    return "\n".join(m)


def flowers(w, y0, y1, count, colours, seed, size=3.0):
    rng = random.Random(seed)
    m = ["stroke none"]
    for _ in range(count):
        x = rng.uniform(0, w)
        y = rng.uniform(y0, y1)
        r = size * (0.6 + 0.8 * (y - y0) / max(1.0, y1 - y0))
        c = colours[int(rng.random() * len(colours))]
        m.append(f"fill '{c}' circle {f1(x)},{f1(y)} {f1(x + r)},{f1(y)}")
    return "\n".join(m)


def birds(points, size, colour="#2b2b3a"):
    m = ["fill none", f"stroke '{colour}'", f"stroke-width {max(1.0, size / 6):.1f}", "stroke-linecap round"]
    for x, y in points:
        m.append(f"path 'M {f1(x - size)},{f1(y - size * 0.2)} Q {f1(x - size * 0.5)},{f1(y - size * 0.55)} {f1(x)},{f1(y)} "
                 f"Q {f1(x + size * 0.5)},{f1(y - size * 0.55)} {f1(x + size)},{f1(y - size * 0.2)}'")
    return "\n".join(m)


def stars(w, h, count, seed):
    rng = random.Random(seed)
    m = ["stroke none"]
    for _ in range(count):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.choice([0.6, 0.8, 1.0, 1.3, 1.8])
        a = int(140 + rng.random() * 115)
        m.append(f"fill '#fffbe8{a:02x}' circle {f1(x)},{f1(y)} {f1(x + r)},{f1(y)}")
    return "\n".join(m)


# ---------------------------------------------------------------------------
# Palettes for the time of day.

DAWN_SKY = [(0.0, "#23356e"), (0.28, "#6a5f9e"), (0.5, "#e59a86"), (0.62, "#ffd29a"), (1.0, "#ffe7bf")]
DAY_SKY = [(0.0, "#3f7fcf"), (0.45, "#8cc4f0"), (0.65, "#d7ecfa"), (1.0, "#eef7fc")]
DUSK_SKY = [(0.0, "#1f2257"), (0.3, "#6b3f7e"), (0.52, "#d9665a"), (0.66, "#f7b060"), (1.0, "#fbd99a")]
NIGHT_SKY = [(0.0, "#060a1e"), (0.5, "#142252"), (0.75, "#2a3b72"), (1.0, "#3a4a80")]


# ---------------------------------------------------------------------------
# The launcher's photograph.

def launcher_photo(out):
    w, h = 1240, 532
    sc = Scene(w, h, [(0.0, "#213a78"), (0.25, "#5c5d9e"), (0.47, "#d9918a"),
                      (0.6, "#ffc98f"), (0.68, "#ffe2ae"), (1.0, "#ffe9c0")])
    sun_x, sun_y = 352, 286
    sc.glow(sun_x, sun_y, 520, "#c9884e")
    sc.glow(sun_x, sun_y, 110, "#e8b880")
    sc.draw(f"fill '#fffbea' stroke none circle {sun_x},{sun_y} {sun_x + 32},{sun_y}")
    # clouds: a rosy body with a brighter top lit by the low sun
    places = [(150, 88, 70), (610, 60, 90), (880, 128, 64), (1120, 70, 80), (470, 170, 46)]
    rng = random.Random(1240)
    sc.soft("\n".join(cloud(x, y, r, "#d9a3a8c0", rng) for x, y, r in places), 3)
    rng = random.Random(1240)
    sc.soft("\n".join(cloud(x - r * 0.06, y - r * 0.1, r * 0.86, "#ffe3d2c8", rng) for x, y, r in places), 3)
    sc.draw(birds([(705, 120), (728, 108), (748, 126), (770, 114)], 7, "#3b2f4a"))
    # far mountains, misty
    sc.hill(318, [(26, 410, 0.4), (14, 170, 1.3), (6, 70, 2.0)],
            [(0.0, "#a693b8"), (1.0, "#c9a9b4")], blur=1.2)
    # rolling middle hills
    mid = sc.hill(352, [(14, 520, 2.1), (8, 230, 0.3), (3, 90, 1.1)],
                  [(0.0, "#8f9f78"), (0.5, "#6f8a5c"), (1.0, "#5f7d4d")], blur=0.6)
    sc.draw("\n".join([tree(x, at_x(mid, x) + 4, hh, "#566f45", "#6d8652", "#4b3d33")
                       for x, hh in [(640, 46), (668, 36), (930, 58), (962, 44), (1130, 52)]]))
    # the near hill the horses stand on: high on the left, falling to the right
    near = sc.hill(380, [(26, 900, 1.2), (10, 330, 2.6), (3, 120, 0.5)],
                   [(0.0, "#5b8a3f"), (0.35, "#41702f"), (1.0, "#274a1f")])
    sc.draw(grass(w, 380, 532, 900, ["#2f5a24", "#3d6e2c", "#4f8236", "#274b1e"], 7, (5, 16), 1.4))
    sc.draw(flowers(w, 420, 530, 110, ["#f3e27a", "#fff4e0", "#e9a3c0"], 11, 2.0))
    sil = "#2a1c14"
    herd = [
        horse(225, at_x(near, 225) + 3, 96, sil, 1, "graze"),
        horse(405, at_x(near, 405) + 3, 116, sil, -1, "stand"),
        horse(488, at_x(near, 488) + 3, 76, sil, -1, "stand"),
    ]
    sc.draw("\n".join(herd))
    sc.draw(fence(-30, 528, 960, 430, 120, 34, 9, "#4a3528", "#6e5240"))
    # a gentle darkening towards the edges
    sc.args += ["(", "-size", f"{w}x{h}", "-define", f"gradient:center={w // 2 - 150},{h // 2 - 60}",
                "-define", f"gradient:radii={w * 0.75:.0f},{h * 1.1:.0f}",
                "radial-gradient:white-#b8b0a8", "+define", "gradient:center", "+define",
                "gradient:radii", ")", "-compose", "Multiply", "-composite", "-compose", "Over"]
    sc.write(out, ["-strip", "-sampling-factor", "2x2", "-quality", "85", "-interlace", "JPEG"])


# ---------------------------------------------------------------------------
# Window icon, folder chooser icon, pointer.

def icon_mvg(size):
    s = size / 100.0
    # The frame's stroke sits on whole pixels at every size that is a multiple of 16
    # (ImageMagick puts pixel centres on whole coordinates, hence the half-pixel shift).
    return "\n".join([
        "push graphic-context", "translate -0.5,-0.5", f"scale {s:.5f},{s:.5f}",
        "stroke none fill '#7fc3ec' roundrectangle 3.125,3.125 96.875,96.875 14,14",
        "fill '#5aa645' path 'M 5,80 C 30,74 60,76 95,82 L 95,95 L 5,95 Z'",
        "fill '#8a4b22'", f"path '{HEAD}'",
        "fill '#3b2010'", f"path '{HEAD_MANE}'",
        "fill '#1b0f08' circle 58,36 58,40",
        "fill '#4a2510' circle 83,66 83,68.5",
        "fill none stroke '#c99a2e' stroke-width 6.25 roundrectangle 3.125,3.125 96.875,96.875 14,14",
        "pop graphic-context",
    ])


def chooser_mvg(size):
    s = size / 100.0
    return "\n".join([
        "push graphic-context", "translate -0.5,-0.5", f"scale {s:.5f},{s:.5f}",
        "stroke '#8a6414' stroke-width 3.125",
        "fill '#d9a332' path 'M 4.7,20 L 37,20 L 44,28 L 95.3,28 L 95.3,90 L 4.7,90 Z'",
        # a picture sticking out of the folder
        "stroke '#6b7a86' stroke-width 3.125 fill '#8ccaf0' rectangle 17,10.9 83,60",
        "stroke none fill '#5aa645' path 'M 18.6,46 C 35,38 55,40 81.4,48 L 81.4,58.4 L 18.6,58.4 Z'",
        "fill '#ffe066' circle 66,26 66,33",
        "fill '#8a4b22' path 'M 30,48 C 30,42 34,38 38,36 L 37,31 L 41,35 C 44,36 47,40 48,43 L 46,45 C 43,43 41,43 40,45 L 40,50 Z'",
        # the folder's front flap
        "stroke '#8a6414' stroke-width 3.125 fill '#f6c94e' path 'M 4.7,40.6 L 95.3,40.6 L 92,90 L 8,90 Z'",
        "stroke none fill '#fbe08e' path 'M 8,44 L 92,44 L 91.7,49 L 8.3,49 Z'",
        "pop graphic-context",
    ])


def write_ico(path, images):
    """Writes a Windows icon with 8-bit (256-colour) palettes and a transparency mask.

    images: list of (size, pixels) where pixels are (r, g, b, a) tuples with at
    most 255 distinct opaque colours.
    """
    entries = []
    blobs = []
    for size, pixels in images:
        opaque = sorted({p[:3] for p in pixels if p[3] >= 128} - {(0, 0, 0)})
        palette = [(0, 0, 0)] + opaque
        if len(palette) > 256:
            raise ValueError(f"{path}: {len(palette)} colours do not fit a 256-colour palette")
        index = {c: i for i, c in enumerate(palette)}
        palette += [(0, 0, 0)] * (256 - len(palette))
        xor_row = (size + 3) // 4 * 4
        and_row = (size + 31) // 32 * 4
        xor = bytearray()
        mask = bytearray()
        for y in range(size - 1, -1, -1):  # rows are stored bottom-up
            row = pixels[y * size:(y + 1) * size]
            xr = bytearray(index[p[:3]] if p[3] >= 128 else 0 for p in row)
            xor += xr + bytes(xor_row - len(xr))
            bits = bytearray(and_row)
            for x, p in enumerate(row):
                if p[3] < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0,
                             len(xor) + len(mask), 0, 0, 0, 0)
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
        blob = header + table + bytes(xor) + bytes(mask)
        blobs.append(blob)
        entries.append(size)
    offset = 6 + 16 * len(blobs)
    data = bytearray(struct.pack("<HHH", 0, 1, len(blobs)))
    for size, blob in zip(entries, blobs):
        dim = 0 if size >= 256 else size
        data += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 8, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        data += blob
    with open(path, "wb") as f:
        f.write(data)


def palette_pixels(png, tmp):
    """Reduces a picture to a 255-colour palette with on/off transparency; returns its pixels."""
    reduced = os.path.join(tmp, "reduced.png")
    run([png, "-channel", "A", "-threshold", "50%", "+channel",
         "+dither", "-colors", "255", *PNG_OUT, "PNG32:" + reduced])
    w, h, px = rgba_pixels(reduced)
    return px


def draw_icon(mvg_for_size, size, out):
    run(["-size", f"{size}x{size}", "xc:none", "-draw", mvg_for_size(size), *PNG_OUT, "PNG32:" + out])


TICK = [(0.16, 0.54), (0.39, 0.78), (0.84, 0.16)]  # start, bend, tip


def pointer(size, out):
    """A black tick with a one-pixel white outline, drawn without smoothing."""
    width = size / 7.0
    p = [(x * size, y * size) for x, y in TICK]
    mvg = (f"fill none stroke black stroke-width {width:.2f} stroke-linecap round "
           f"stroke-linejoin round polyline {pts(p)}")
    run(["-size", f"{size}x{size}", "xc:none", "+antialias", "-draw", mvg,
         "(", "+clone", "-alpha", "extract", "-morphology", "Dilate", "Square:1",
         "-background", "white", "-alpha", "shape", ")", "+swap",
         "-compose", "Over", "-composite", *PNG_OUT, "PNG32:" + out])
    w, h, px = rgba_pixels(out)
    # The hot spot is the black pixel that reaches furthest along the long stroke.
    (bx, by), (tx, ty) = p[1], p[2]
    dx, dy = tx - bx, ty - by
    best = None
    for i, (r, g, b, a) in enumerate(px):
        if a >= 128 and r < 64 and g < 64 and b < 64:
            x, y = i % w, i // w
            key = (x * dx + y * dy, -abs((x - tx) * dy - (y - ty) * dx))
            if best is None or key > best[0]:
                best = (key, x, y)
    return best[1], best[2]


# ---------------------------------------------------------------------------
# Sample collection.

JPEG_BASE = ["-strip", "-sampling-factor", "2x2", "-quality", "80", "-interlace", "none"]
JPEG_PROG = ["-strip", "-sampling-factor", "2x2", "-quality", "80", "-interlace", "JPEG"]
GIF_OUT = ["-strip", "+dither", "-colors", "128"]
BMP_OUT = ["-strip", "-alpha", "off", "-type", "TrueColor"]
TIFF_OUT = ["-strip", "-alpha", "off", "-type", "TrueColor", "-depth", "8", "-compress", "LZW"]
# Targa files are written by write_tga(), which keeps to the usual bottom-left row order.
TGA_RLE = ["tga", "rle"]
TGA_RAW = ["tga", "plain"]


def sample_sunrise(w, h, name):
    sc = Scene(w, h, DAWN_SKY)
    k = w / 1600.0
    sc.glow(w * 0.62, h * 0.58, 700 * k, "#c27a48")
    sc.glow(w * 0.62, h * 0.58, 160 * k, "#fff0c8")
    sc.draw(f"fill '#fff8e0' circle {f1(w * 0.62)},{f1(h * 0.58)} {f1(w * 0.62 + 42 * k)},{f1(h * 0.58)}")
    rng = random.Random(1)
    sc.soft("\n".join(cloud(w * fx, h * fy, 110 * k * s, "#f5c4bac0", rng)
                      for fx, fy, s in [(0.18, 0.16, 1.0), (0.5, 0.1, 1.3), (0.84, 0.22, 0.9), (0.35, 0.33, 0.6)]), 4 * k)
    sc.hill(h * 0.6, [(40 * k, 700 * k, 0.3), (16 * k, 260 * k, 1.7)], [(0, "#9b88b6"), (1, "#c3a3b6")], blur=1.5 * k)
    sc.hill(h * 0.66, [(22 * k, 900 * k, 2.3), (9 * k, 300 * k, 0.4)], [(0, "#7f906a"), (1, "#5c7649")])
    near = sc.hill(h * 0.74, [(30 * k, 1400 * k, 0.9), (12 * k, 420 * k, 2.2)],
                   [(0, "#4e7b38"), (0.5, "#3a6229"), (1, "#23401a")])
    sc.draw(grass(w, h * 0.72, h, int(900 * k), ["#2f5a24", "#3d6e2c", "#4f8236"], 2, (8 * k, 24 * k), 2 * k))
    sil = "#2a1c14"
    sc.draw("\n".join([horse(w * 0.3, at_x(near, w * 0.3) + 4 * k, 170 * k, sil, 1, "stand"),
                       horse(w * 0.4, at_x(near, w * 0.4) + 4 * k, 110 * k, sil, 1, "stand"),
                       horse(w * 0.77, at_x(near, w * 0.77) + 4 * k, 150 * k, sil, -1, "graze")]))
    sc.caption(name)
    return sc


def sample_meadow(w, h, name, seed, horses, fence_on=True, trees=()):
    sc = Scene(w, h, DAY_SKY)
    k = w / 1000.0
    rng = random.Random(seed)
    sc.soft("\n".join(cloud(w * rng.uniform(0.05, 0.95), h * rng.uniform(0.08, 0.35),
                            rng.uniform(50, 95) * k, "#ffffffe0", rng) for _ in range(5)), 2.5 * k)
    sc.hill(h * 0.55, [(30 * k, 800 * k, rng.uniform(0, 6)), (10 * k, 260 * k, rng.uniform(0, 6))],
            [(0, "#93b4c8"), (1, "#a9c6cf")], blur=1.2 * k)
    mid = sc.hill(h * 0.62, [(18 * k, 700 * k, rng.uniform(0, 6)), (7 * k, 230 * k, rng.uniform(0, 6))],
                  [(0, "#8cc063"), (1, "#6ea34a")])
    for fx, th in trees:
        sc.draw(tree(w * fx, at_x(mid, w * fx) + 4 * k, th * k))
    near = sc.hill(h * 0.72, [(16 * k, 1100 * k, rng.uniform(0, 6)), (6 * k, 330 * k, rng.uniform(0, 6))],
                   [(0, "#79b34c"), (0.5, "#5f9a3a"), (1, "#41792a")])
    sc.draw(grass(w, h * 0.7, h, int(700 * k), ["#4f8a33", "#62a040", "#3e7229", "#7cba52"], seed, (6 * k, 20 * k), 1.6 * k))
    sc.draw(flowers(w, h * 0.74, h, int(160 * k), ["#fff36b", "#ffffff", "#f49ac1", "#ffb347"], seed + 1, 2.6 * k))
    for fx, hh, coat, mane, facing, pose, blaze in horses:
        x = w * fx
        sc.draw(horse(x, at_x(near, x) + h * 0.06 + hh * k * 0.1, hh * k, coat, facing, pose, mane,
                      far=shade(coat), blaze=blaze))
    if fence_on:
        sc.draw(fence(-20, h * 0.97, w * 1.02, h * 0.8, 110 * k, 60 * k, 8, "#8a6a4e", "#b08e6e"))
    sc.caption(name)
    return sc


def shade(colour, f=0.72):
    c = colour.lstrip("#")
    r, g, b = (int(c[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02x%02x%02x" % (int(r * f), int(g * f), int(b * f))


def sample_evening(w, h, name):
    sc = Scene(w, h, DUSK_SKY)
    k = h / 1000.0
    sc.glow(w * 0.3, h * 0.66, 800 * k, "#b0583c")
    sc.draw(f"fill '#ffe6a8' circle {f1(w * 0.3)},{f1(h * 0.66)} {f1(w * 0.3 + 60 * k)},{f1(h * 0.66)}")
    rng = random.Random(5)
    sc.soft("\n".join(cloud(w * fx, h * fy, 150 * k * s, "#f08a7ab0", rng)
                      for fx, fy, s in [(0.1, 0.22, 1), (0.45, 0.14, 1.4), (0.7, 0.3, 1.1), (0.92, 0.12, 0.8)]), 5 * k)
    sc.hill(h * 0.64, [(40 * k, 900 * k, 1.0), (14 * k, 300 * k, 0.2)], [(0, "#6e4f7c"), (1, "#8a5f78")], blur=2 * k)
    near = sc.hill(h * 0.72, [(24 * k, 1300 * k, 2.0), (9 * k, 380 * k, 1.1)],
                   [(0, "#3f4d2e"), (1, "#1c2614")])
    sc.draw(tree(w * 0.82, at_x(near, w * 0.82) + 6 * k, 360 * k, "#1f2a18", "#2a3820", "#17120e"))
    sc.draw(grass(w, h * 0.72, h, int(1000 * k), ["#27331b", "#313f22", "#1d2714"], 5, (10 * k, 30 * k), 2.4 * k))
    sc.draw("\n".join([horse(w * 0.52, at_x(near, w * 0.52) + 80 * k, 230 * k, "#3b271c", -1, "stand", "#1f140e", far="#2a1b13"),
                       horse(w * 0.64, at_x(near, w * 0.64) + 90 * k, 200 * k, "#5a3a22", 1, "graze", "#2a1a10", far="#402a18")]))
    sc.draw(fence(-40, h * 0.99, w * 1.03, h * 0.9, 190 * k, 130 * k, 9, "#2e2018", "#4a3426"))
    sc.caption(name)
    return sc


def sample_stable(w, h, name):
    sc = Scene(w, h, [(0, "#6fb0e6"), (0.3, "#b8dcf5"), (1, "#cfe8f8")])
    k = w / 600.0
    wall_top = h * 0.2
    sc.draw("\n".join([
        "stroke none",
        f"fill '#9c3b2b' polygon {pts([(-10, wall_top + 60 * k), (w / 2, wall_top - 120 * k), (w + 10, wall_top + 60 * k), (w + 10, h), (-10, h)])}",
        f"fill '#f2ece0' polygon {pts([(-10, wall_top + 60 * k), (w / 2, wall_top - 120 * k), (w + 10, wall_top + 60 * k), (w + 10, wall_top + 84 * k), (w / 2, wall_top - 96 * k), (-10, wall_top + 84 * k)])}",
    ]))
    planks = ["stroke '#7c2c20'", f"stroke-width {2 * k:.1f}"]
    x = 20 * k
    while x < w:
        # planks start just under the white trim of the gable
        roof = wall_top - 96 * k + abs(x - w / 2) / (w / 2 + 10) * 180 * k
        planks.append(f"line {f1(x)},{f1(roof + 4 * k)} {f1(x)},{f1(h)}")
        x += 40 * k
    sc.draw("\n".join(planks))
    dx0, dx1 = w * 0.2, w * 0.8
    dy0, dmid, dy1 = h * 0.36, h * 0.62, h * 0.9
    sc.draw("\n".join([
        "stroke none",
        f"fill '#f2ece0' rectangle {f1(dx0 - 16 * k)},{f1(dy0 - 16 * k)} {f1(dx1 + 16 * k)},{f1(dy1)}",
        f"fill '#1e140f' rectangle {f1(dx0)},{f1(dy0)} {f1(dx1)},{f1(dmid)}",
        f"fill '#2c1e16' rectangle {f1(dx0)},{f1(dy0)} {f1(dx1)},{f1(dy0 + 30 * k)}",
    ]))
    # the horse looking out over the lower door
    sc.draw(horse_head(w * 0.22, dy0 + 8 * k, 300 * k, "#a0612f", "#2e1b10", -1))
    sc.draw("\n".join([
        "stroke none",
        f"fill '#8e3528' rectangle {f1(dx0)},{f1(dmid)} {f1(dx1)},{f1(dy1)}",
        f"fill '#f2ece0' rectangle {f1(dx0 - 6 * k)},{f1(dmid - 10 * k)} {f1(dx1 + 6 * k)},{f1(dmid + 10 * k)}",
        "fill none stroke '#f2ece0'", f"stroke-width {16 * k:.1f}",
        f"rectangle {f1(dx0 + 8 * k)},{f1(dmid + 8 * k)} {f1(dx1 - 8 * k)},{f1(dy1 - 8 * k)}",
        f"line {f1(dx0 + 8 * k)},{f1(dmid + 8 * k)} {f1(dx1 - 8 * k)},{f1(dy1 - 8 * k)}",
        f"line {f1(dx1 - 8 * k)},{f1(dmid + 8 * k)} {f1(dx0 + 8 * k)},{f1(dy1 - 8 * k)}",
        "stroke none",
        f"fill '#3b3b3b' circle {f1(w * 0.5)},{f1(wall_top - 30 * k)} {f1(w * 0.5 + 26 * k)},{f1(wall_top - 30 * k)}",
        f"fill '#ffffff' circle {f1(w * 0.5)},{f1(wall_top - 30 * k)} {f1(w * 0.5 + 21 * k)},{f1(wall_top - 30 * k)}",
        "stroke '#3b3b3b'", f"stroke-width {3 * k:.1f}",
        f"line {f1(w * 0.5)},{f1(wall_top - 30 * k)} {f1(w * 0.5)},{f1(wall_top - 46 * k)}",
        f"line {f1(w * 0.5)},{f1(wall_top - 30 * k)} {f1(w * 0.5 + 11 * k)},{f1(wall_top - 30 * k)}",
    ]))
    sc.shaded(f"rectangle 0,{f1(dy1)} {w},{h}", [(0, "#7fb24e"), (dy1 / h, "#7fb24e"), (1, "#4f8a33")])
    sc.draw(grass(w, dy1, h, int(260 * k), ["#4f8a33", "#62a040", "#3e7229"], 9, (8 * k, 22 * k), 2 * k))
    sc.draw(flowers(w, dy1 + 10 * k, h, int(40 * k), ["#fff36b", "#ffffff", "#f49ac1"], 10, 4 * k))
    sc.caption(name)
    return sc


def sample_rosette(w, h, name):
    sc = Scene(w, h, [(0, "#fdf3dd"), (1, "#f0d9b0")])
    cx, cy = w / 2, h * 0.42
    r = min(w, h) * 0.3
    m = ["stroke none"]
    for i, col in enumerate(["#1f4fa8", "#2a62c4"]):
        sx = -1 if i == 0 else 1
        m.append(f"fill '{col}' polygon {pts([(cx + sx * r * 0.05, cy), (cx + sx * r * 0.55, cy + r * 1.55), (cx + sx * r * 0.38, cy + r * 1.4), (cx + sx * r * 0.27, cy + r * 1.62), (cx - sx * r * 0.25, cy + r * 0.1)])}")
    for ring, (rad, n, c1, c2) in enumerate([(1.0, 36, "#1f4fa8", "#4a7fe0"), (0.82, 30, "#f2f2f2", "#c9c9c9"),
                                             (0.66, 26, "#c0282d", "#e8555a")]):
        star = []
        for j in range(n * 2):
            a = math.pi * j / n
            rr = r * rad * (1.0 if j % 2 == 0 else 0.9)
            star.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        m.append(f"fill '{c1}' polygon {pts(star)}")
        for j in range(n):
            a0, a1 = math.pi * 2 * j / n, math.pi * (2 * j + 1) / n
            m.append(f"fill '{c2}' polygon {pts([(cx, cy), (cx + r * rad * math.cos(a0), cy + r * rad * math.sin(a0)), (cx + r * rad * 0.9 * math.cos(a1), cy + r * rad * 0.9 * math.sin(a1))])}")
    m.append(f"fill '#d8b13a' circle {f1(cx)},{f1(cy)} {f1(cx + r * 0.5)},{f1(cy)}")
    m.append(f"fill '#f6dc7a' circle {f1(cx)},{f1(cy)} {f1(cx + r * 0.44)},{f1(cy)}")
    sc.draw("\n".join(m))
    sc.draw(horse_head(cx - r * 0.36, cy - r * 0.4, r * 0.74, "#8a4b22", "#3b2010", 1))
    sc.caption(name)
    return sc


def sample_clouds(w, h, name):
    sc = Scene(w, h, [(0, "#2f6fc4"), (0.5, "#78b3e8"), (1, "#c9e4f7")])
    k = w / 1024.0
    rng = random.Random(21)
    big = [(0.2, 0.25, 170), (0.62, 0.18, 210), (0.88, 0.42, 140), (0.42, 0.5, 120), (0.1, 0.55, 90)]
    sc.soft("\n".join(cloud(w * fx + 10 * k, h * fy + 14 * k, s * k, "#9fb6cc", rng) for fx, fy, s in big), 6 * k)
    rng = random.Random(21)
    sc.soft("\n".join(cloud(w * fx, h * fy, s * k, "#ffffff", rng) for fx, fy, s in big), 2 * k)
    sc.draw(birds([(w * 0.5, h * 0.32), (w * 0.53, h * 0.3), (w * 0.56, h * 0.34)], 10 * k))
    near = sc.hill(h * 0.84, [(40 * k, 1600 * k, 0.6), (8 * k, 300 * k, 1.2)], [(0, "#79b34c"), (1, "#4f8a33")])
    sc.draw(tree(w * 0.78, at_x(near, w * 0.78) + 6 * k, 170 * k))
    sc.draw(horse(w * 0.14, at_x(near, w * 0.14) + 8 * k, 120 * k, "#f1ede4", 1, "stand", "#b8a888", far="#cfc8b8"))
    sc.caption(name)
    return sc


def sample_night(w, h, name):
    sc = Scene(w, h, NIGHT_SKY)
    k = w / 480.0
    sc.draw(stars(w, h * 0.6, int(160 * k), 3))
    mx, my, mr = w * 0.7, h * 0.17, 40 * k
    sc.glow(mx, my, 220 * k, "#2a3450")
    sc.draw(f"stroke none fill '#fdf6d8' circle {f1(mx)},{f1(my)} {f1(mx + mr)},{f1(my)}\n"
            f"fill '#e9dfb8' circle {f1(mx - mr * 0.3)},{f1(my - mr * 0.2)} {f1(mx - mr * 0.12)},{f1(my - mr * 0.2)}\n"
            f"fill '#ece3bf' circle {f1(mx + mr * 0.35)},{f1(my + mr * 0.3)} {f1(mx + mr * 0.47)},{f1(my + mr * 0.3)}")
    sc.hill(h * 0.62, [(26 * k, 420 * k, 0.5), (8 * k, 150 * k, 1.9)], [(0, "#1f2c4e"), (1, "#1a2440")])
    near = sc.hill(h * 0.72, [(14 * k, 520 * k, 2.6), (5 * k, 170 * k, 0.8)], [(0, "#1d3526"), (1, "#0e1c14")])
    sc.draw(horse(w * 0.42, at_x(near, w * 0.42) + 5 * k, 120 * k, "#0b0f18", 1, "stand"))
    sc.draw(horse(w * 0.6, at_x(near, w * 0.6) + 5 * k, 72 * k, "#0b0f18", -1, "graze"))
    sc.draw(fence(-10, h * 0.98, w * 1.05, h * 0.86, 130 * k, 80 * k, 5, "#0a0d14", "#262c3a"))
    sc.caption(name)
    return sc


def sample_foals(w, h, name, seed):
    horses = [(0.36, 300, "#8a5530", "#2e1b10", 1, "stand", "#f4efe6"),
              (0.66, 190, "#b07a4a", "#4a2e1a", -1, "stand", None)]
    return sample_meadow(w, h, name, seed, horses, fence_on=False, trees=[(0.85, 260)])


def write_tga(path, w, h, rgb, rle):
    """Writes a 24-bit Targa file: type 2 (plain) or 10 (run-length), bottom-left origin.

    rgb holds the rows top to bottom, three bytes a pixel. The file ends with
    the TGA 2.0 footer, which some readers insist on.
    """
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0,
                                0, 0, w, h, 24, 0))
    stride = w * 3
    for y in range(h - 1, -1, -1):
        row = rgb[y * stride:(y + 1) * stride]
        px = [bytes((row[i + 2], row[i + 1], row[i])) for i in range(0, stride, 3)]  # BGR
        if not rle:
            out += b"".join(px)
            continue
        i = 0
        while i < w:
            run = 1
            while i + run < w and run < 128 and px[i + run] == px[i]:
                run += 1
            if run >= 2:
                out.append(0x80 | (run - 1))
                out += px[i]
                i += run
                continue
            j = i + 1
            while j < w and j - i < 128 and not (j + 1 < w and px[j] == px[j + 1]):
                j += 1
            out.append(j - i - 1)
            out += b"".join(px[i:j])
            i = j
    out += struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\0"
    with open(path, "wb") as f:
        f.write(out)


def make_samples(root):
    samples = os.path.join(root, "samples")
    if os.path.isdir(samples):
        shutil.rmtree(samples)
    os.makedirs(os.path.join(samples, "Meadow", "Foals"))

    def out(rel):
        return os.path.join(samples, rel)

    def name(rel):
        return os.path.basename(rel)

    jobs = [
        ("Sunrise.JPG", lambda n: sample_sunrise(1600, 1200, n), JPEG_BASE),
        ("meadow-morning.jpg",
         lambda n: sample_meadow(640, 480, n, 4, [(0.55, 200, "#8a5530", "#2e1b10", -1, "stand", "#f4efe6")],
                                 trees=[(0.15, 200)]), JPEG_PROG),
        ("Evening Paddock.jpeg", lambda n: sample_evening(2000, 1000, n), JPEG_PROG),
        ("stable-door.gif", lambda n: sample_stable(600, 900, n), GIF_OUT),
        ("rosette.gif", lambda n: sample_rosette(800, 800, n), GIF_OUT),
        ("pony.bmp",
         lambda n: sample_meadow(320, 240, n, 8, [(0.5, 300, "#d8c9a8", "#f6f0e0", 1, "stand", None)],
                                 fence_on=False), BMP_OUT),
        ("Meadow/grazing.jpg",
         lambda n: sample_meadow(1024, 600, n, 12, [(0.3, 190, "#5a3a22", "#1f140e", 1, "graze", None),
                                                    (0.7, 170, "#2b2b2b", "#111111", -1, "graze", None)],
                                 trees=[(0.52, 170), (0.92, 220)]), JPEG_BASE),
        ("Meadow/Clouds.GIF", lambda n: sample_clouds(1024, 768, n), GIF_OUT),
        ("Meadow/Hilltop.TIF",
         lambda n: sample_meadow(800, 600, n, 15, [(0.45, 220, "#ece6da", "#9c9080", -1, "stand", None)],
                                 fence_on=True, trees=[(0.7, 300)]), TIFF_OUT),
        ("Meadow/fence-line.tga",
         lambda n: sample_meadow(800, 500, n, 17, [(0.75, 180, "#6b4226", "#24150c", -1, "graze", "#f4efe6")]),
         TGA_RLE),
        ("Meadow/Foals/first-steps.JPEG", lambda n: sample_foals(900, 1400, n, 19), JPEG_BASE),
        ("Meadow/Foals/twins.TGA",
         lambda n: sample_meadow(320, 240, n, 23, [(0.32, 220, "#a0612f", "#3a2212", 1, "stand", "#f4efe6"),
                                                   (0.7, 220, "#a0612f", "#3a2212", -1, "stand", "#f4efe6")],
                                 fence_on=False), TGA_RAW),
        ("Meadow/Foals/moonlight.tiff", lambda n: sample_night(480, 640, n), TIFF_OUT),
    ]
    for rel, scene, fmt in jobs:
        target = out(rel)
        if rel.lower().endswith(".bmp"):
            target = "BMP3:" + target  # the classic Windows 3 header every reader knows
        sc = scene(name(rel))
        if fmt in (TGA_RLE, TGA_RAW):
            rgb = run([*sc.args, "-alpha", "off", "-depth", "8", "rgb:-"], capture=True)
            write_tga(target, sc.w, sc.h, rgb, rle=fmt is TGA_RLE)
        else:
            sc.write(target, fmt)
        print(f"  samples/{rel}")

    with open(out("readme.txt"), "w", newline="\n") as f:
        f.write("These are sample pictures for the marlenby slideshow.\n"
                "They were put here when the picture folder was first made, so that the\n"
                "slideshow has something to show. Replace them with your own pictures, or\n"
                "add your pictures next to them: marlenby shows every picture in this\n"
                "folder and in the folders inside it.\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_assets.py ASSETS_DIR")
    root = os.path.abspath(sys.argv[1])
    tmp = os.path.join(root, ".work")
    os.makedirs(tmp, exist_ok=True)
    try:
        print("launcher-photo.jpg")
        launcher_photo(os.path.join(root, "launcher-photo.jpg"))

        print("icons")
        icons = os.path.join(root, "icons")
        os.makedirs(icons, exist_ok=True)
        for size in (16, 32, 48, 64, 128, 256):
            draw_icon(icon_mvg, size, os.path.join(icons, f"marlenby-{size}.png"))
        write_ico(os.path.join(root, "marlenby.ico"),
                  [(16, palette_pixels(os.path.join(icons, "marlenby-16.png"), tmp))])
        chooser = []
        for size in (32, 16):
            png = os.path.join(tmp, f"chooser-{size}.png")
            draw_icon(chooser_mvg, size, png)
            chooser.append((size, palette_pixels(png, tmp)))
        write_ico(os.path.join(root, "chooser.ico"), chooser)

        print("pointer")
        spots = []
        for size in (32, 16):
            x, y = pointer(size, os.path.join(root, f"pointer-{size}.png"))
            spots.append(f"{size} {x} {y}\n")
        with open(os.path.join(root, "pointer-hotspot.txt"), "w") as f:
            f.writelines(spots)

        print("samples")
        make_samples(root)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
