#!/usr/bin/python3
"""Draws every picture of Ostrel's two resource bundles, deterministically.

    ostrel_artwork.py --fonts DIR --out DIR [--contact-sheet FILE] [--only NAME...]
    ostrel_artwork.py --layout-header FILE

DIR of --fonts holds source_sans_pro.otf (Regular) and SourceSansPro-Semibold.otf. The pictures are
drawn at twice the editor's logical size; all positions below are logical pixels of the 1280 x 472
panel above the bottom bar; the controls' places come from ../PanelLayout.json, which also gives the
product editor its layout header (--layout-header).
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile
from multiprocessing import Pool

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from paint import (Canvas, Fonts, Ink, circle, engrave, knob_angle, mix, polar, rgb, ring, round_rect,
                   sd_circle, sd_round_rect, segment, soft_shadow)

SCALE = 2  # pixels per logical pixel
PANEL_W, PANEL_H = 1280, 472
# Degrees of knob travel, shared by the filmstrips and the printed scales: the framework's default rotary
# arc (1.2 pi to 2.8 pi clockwise from up), which the knobs keep, so frame k points where value k / 100 does.
KNOB_SWEEP = 288.0
VU_SWEEP = 96.0

# --- the front panel's layout -------------------------------------------------------------------
# The places of the controls and their printed scales are in PanelLayout.json, which the editor reads
# too (write_layout_header); the ranges the scales span are the signal processing's own.

HERE = os.path.dirname(os.path.abspath(__file__))
LAYOUT_FILE = os.path.join(HERE, "..", "PanelLayout.json")
RANGES_FILE = os.path.join(HERE, "..", "..", "dsp", "ParameterRanges.h")


def read_ranges(path):
    """The band frequency ranges and gain spans of dsp/ParameterRanges.h."""
    with open(path) as f:
        text = f.read()
    table = re.search(r"bandFrequencyRanges\[numBands\]\s*=\s*\{(.*?)\};", text, re.S)
    bands = [(float(lo), float(hi)) for lo, hi in
             re.findall(r"\{\s*([0-9.]+)\s*,\s*([0-9.]+)\s*\}", table.group(1) if table else "")]
    spans = {name: float(v) for name, v in re.findall(r"constexpr double (\w+) = ([0-9.]+);", text)}
    if len(bands) != 5 or not {"gainSpan", "bandGainSpan"} <= set(spans):
        sys.exit("%s: cannot read the band ranges and gain spans" % path)
    return bands, spans


def exp_pos(f, fmin, fmax):
    return math.log(f / fmin) / math.log(fmax / fmin)


def lin_labels(lo, hi, values, fmt):
    return [((v - lo) / (hi - lo), fmt(v)) for v in values]


def signed(v):
    return "0" if v == 0 else ("%+d" % v)


def freq_labels(fmin, fmax, values):
    def name(f):
        if f >= 1000:
            k = f / 1000.0
            return ("%gk" % k)
        return "%g" % f
    return [(exp_pos(f, fmin, fmax), name(f)) for f in values]


with open(LAYOUT_FILE) as _f:
    LAYOUT = json.load(_f)
BAND_RANGES, SPANS = read_ranges(RANGES_FILE)


def scale_labels(knob):
    """(position 0..1, text) of each label of a knob's printed scale."""
    scale = knob["scale"]
    if "gain" in scale:
        span = SPANS[scale["gain"]]
        return lin_labels(-span, span, scale["values"], signed)
    if "frequency" in scale:
        return freq_labels(*BAND_RANGES[knob["band"] - 1], scale["frequency"])
    if "percent" in scale:
        return lin_labels(0, 100, scale["percent"], lambda v: "%d" % v)
    return [(v, name) for v, name in scale["names"]]


BAND_NAMES = ["LF", "LMF", "MF", "HMF", "HF"]


class KnobPlace:
    def __init__(self, x, y, title, scale, size=96):
        self.x, self.y, self.size, self.title, self.scale = x, y, size, title, scale

    @property
    def centre(self):
        return self.x + self.size / 2, self.y + self.size / 2


KNOBS = [KnobPlace(k["x"], k["y"], k["title"], scale_labels(k), LAYOUT["knobSize"]) for k in LAYOUT["knobs"]]


def _led(led):
    return led["x"], led["y"], led["size"]


def _rect(r):
    return r["x"], r["y"], r["width"], r["height"]


# (x, y, size) of every LED-style button
POWER_LED = _led(LAYOUT["powerLed"])
BAND_LEDS = [_led(led) for led in LAYOUT["leds"] if led["parameter"] != "AutoListenOn"]
AUTO_LISTEN_LED = [_led(led) for led in LAYOUT["leds"] if led["parameter"] == "AutoListenOn"][0]
VU_LEDS = [_led(led) for led in LAYOUT["vuLeds"]]
VU_METER = _rect(LAYOUT["vuMeter"])
ABOUT_SPOT = _rect(LAYOUT["aboutButton"])

# Panel plates: x0, y0, x1, y1
EARS = [(0, 0, 44, PANEL_H), (1236, 0, PANEL_W, PANEL_H)]
PLATES = [
    (48, 20, 188, 452),     # power, input, mode, maker
    (192, 20, 804, 452),    # the five bands
    (808, 20, 928, 452),    # auto listen, output, mix
    (932, 20, 1172, 196),   # meter
    (932, 200, 1172, 452),  # name plate
    (1176, 20, 1232, 452),  # vents
]
BAND_SEPARATORS = [308.5, 431.5, 554.5, 677.5]


def led_centre(led):
    x, y, s = led
    return x + s / 2, y + s / 2


# --- colours ------------------------------------------------------------------------------------

PANEL = rgb("#2c2f34")
PLATE = rgb("#34383e")
EAR = rgb("#24262a")
INK = rgb("#e2dccb")
INK_DIM = rgb("#a6a196")
ACCENT = rgb("#f0a640")
INK_OFF = rgb("#8a867c")
INK_DIM_OFF = rgb("#6a675f")

# --- helpers ------------------------------------------------------------------------------------


def brushed_noise(h, w, seed, strength, streak=60):
    """Horizontal brushed-metal streaks: white noise smeared along x."""
    rs = np.random.RandomState(seed)
    n = rs.standard_normal((h, w + streak)).astype(np.float32)
    c = np.cumsum(n, axis=1)
    n = (c[:, streak:] - c[:, :-streak]) / math.sqrt(streak)
    fine = rs.standard_normal((h, w)).astype(np.float32) * 0.35
    return (n + fine) * strength


def screw(c, cx, cy, r, angle_deg, dim=1.0):
    circle(c, cx, cy + 0.6, r + 0.6, (0, 0, 0), 0.6)
    win = c.window(cx - r, cy - r, cx + r, cy + r)
    region, xs, ys = win
    cov = c.aa(sd_circle(xs, ys, cx, cy, r))
    shade = np.clip(0.62 - (ys - cy) / r * 0.18 - (xs - cx) / r * 0.06, 0, 1)[..., None]
    c.paint(region, cov, np.concatenate([shade * 0.93, shade * 0.94, shade], axis=2) * dim)
    ring(c, cx, cy, r, r - 0.5, (0, 0, 0), 0.4)
    # Hex socket
    pts = [polar(cx, cy, r * 0.45, angle_deg + 60 * i) for i in range(6)]
    win = c.window(cx - r, cy - r, cx + r, cy + r)
    region, xs, ys = win
    d = None
    for i in range(6):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % 6]
        nx, ny = by - ay, -(bx - ax)
        ln = math.hypot(nx, ny)
        di = ((xs - ax) * nx + (ys - ay) * ny) / ln
        d = di if d is None else np.maximum(d, di)
    c.paint(region, c.aa(-d if d.mean() < 0 else d), (0.08, 0.08, 0.09), 0.9 * dim)


def bevel_plate(c, x0, y0, x1, y1, r, fill, noise, depth=1.0):
    win = c.window(x0, y0, x1, y1, pad=6)
    region, xs, ys = win
    # Shadow below and to the right, light along the top edge: a plate laid onto the panel.
    c.paint(region, c.aa(sd_round_rect(xs, ys, x0 + 0.5, y0 + 1.2, x1 + 0.5, y1 + 1.6, r)), (0, 0, 0), 0.55 * depth)
    c.paint(region, c.aa(sd_round_rect(xs, ys, x0, y0 - 0.6, x1, y1, r)), (1, 1, 1), 0.10 * depth)
    cov = c.aa(sd_round_rect(xs, ys, x0, y0, x1, y1, r))
    shade = 1.0 + noise[region] + (0.5 - (ys - y0) / max(1, y1 - y0)) * 0.06
    c.paint(region, cov, np.asarray(fill, np.float32) * shade[..., None])


def led_bezel(c, cx, cy, r):
    circle(c, cx, cy + 0.8, r + 1.0, (0, 0, 0), 0.55)
    win = c.window(cx - r, cy - r, cx + r, cy + r)
    region, xs, ys = win
    cov = c.aa(sd_circle(xs, ys, cx, cy, r))
    t = np.clip((ys - (cy - r)) / (2 * r), 0, 1)[..., None]
    col = np.asarray(rgb("#8e9196"), np.float32) * (1 - t) + np.asarray(rgb("#2a2c30"), np.float32) * t
    c.paint(region, cov, col)
    circle(c, cx, cy, r - 1.3, rgb("#111214"))


def slot(c, x0, y0, x1, y1):
    r = min(x1 - x0, y1 - y0) / 2
    round_rect(c, x0, y0 - 0.5, x1, y1 - 0.5, r, (0, 0, 0), 0.5)
    round_rect(c, x0, y0, x1, y1 + 0.6, r, (1, 1, 1), 0.07)
    round_rect(c, x0, y0, x1, y1, r, rgb("#0c0d0f"))


def draw_scale(ticks, text, title_ink, place, off):
    cx, cy = place.centre
    positions = [v for v, _ in place.scale]
    for i in range(11):
        v = i / 10
        if any(abs(v - p) < 0.02 for p in positions):
            continue
        a = knob_angle(v, KNOB_SWEEP)
        ax, ay = polar(cx, cy, 37.2, a)
        bx, by = polar(cx, cy, 39.6, a)
        ticks.line(ax, ay, bx, by, 0.7)
    for v, label in place.scale:
        a = knob_angle(v, KNOB_SWEEP)
        ax, ay = polar(cx, cy, 36.6, a)
        bx, by = polar(cx, cy, 40.6, a)
        text.line(ax, ay, bx, by, 1.0)
        size = 7.0 if len(label) > 3 else 8.0
        r = 46.5 + (2.5 if len(label) > 3 and abs(a) > 20 else 0)
        lx, ly = polar(cx, cy, r, a)
        if abs(a) > 120:
            # The end labels stand level with the title: keep a gap between them.
            clear = (title_ink.text_width(place.title, 7.3, "bold", 0.7) + text.text_width(label, size, "semibold")) / 2
            lx = cx + math.copysign(max(abs(lx - cx), clear + 3.0), a)
        text.text(lx, ly, label, size, "semibold")
    title_ink.text(cx, cy + 42, place.title, 7.3, "bold", tracking=0.7)


def draw_panel(fonts, off):
    c = Canvas(PANEL_W * SCALE, PANEL_H * SCALE, SCALE)
    noise = brushed_noise(c.h, c.w, 7, 0.035)
    panel = np.asarray(PANEL, np.float32) * (1.0 + noise[..., None])
    ys = (np.arange(c.h, dtype=np.float32)[:, None, None] + 0.5) / c.h
    panel = panel * (1.06 - 0.12 * ys)
    c.rgb[:] = panel
    c.a[:] = 1.0

    # Rack ears with their mounting slots
    for x0, y0, x1, y1 in EARS:
        bevel_plate(c, x0, y0 - 4, x1, y1 + 4, 0, EAR, noise * 0.8)
        cx = (x0 + x1) / 2
        for cy in (36, PANEL_H - 36):
            slot(c, cx - 9, cy - 4, cx + 9, cy + 4)
            screw(c, cx - 3, cy, 3.6, 17 + cx)

    for x0, y0, x1, y1 in PLATES:
        bevel_plate(c, x0, y0, x1, y1, 4, PLATE, noise)

    # Engraved separators between the band columns
    for x in BAND_SEPARATORS:
        segment(c, x + 0.6, 30, x + 0.6, 442, 0.8, (1, 1, 1), 0.08)
        segment(c, x, 30, x, 442, 0.9, (0, 0, 0), 0.45)

    # Plate corner screws
    for x0, y0, x1, y1 in PLATES:
        for sx, sy in ((x0 + 7, y0 + 7), (x1 - 7, y0 + 7), (x0 + 7, y1 - 7), (x1 - 7, y1 - 7)):
            if x1 - x0 < 120 and sy > y0 + 10 and sy < y1 - 10:
                continue
            screw(c, sx, sy, 2.6, 11 * sx + sy)

    # Vents
    for i in range(13):
        y = 220 + i * 11
        slot(c, 964, y, 1140, y + 5)
    for x in (1190, 1201.5, 1213):
        slot(c, x, 40, x + 5, 432)

    # LED bezels
    for led in [POWER_LED] + BAND_LEDS + [AUTO_LISTEN_LED]:
        cx, cy = led_centre(led)
        led_bezel(c, cx, cy, 12.5)
    for led in VU_LEDS:
        cx, cy = led_centre(led)
        led_bezel(c, cx, cy, 8.8)

    # Knob wells: a dark seat so the skirts sit on the panel
    for place in KNOBS:
        cx, cy = place.centre
        circle(c, cx, cy + 0.6, 35.5, (0, 0, 0), 0.35)
        ring(c, cx, cy, 35.5, 34.6, (1, 1, 1), 0.05)

    # VU bezel
    x, y, w, h = VU_METER
    round_rect(c, x - 8, y - 7, x + w + 8, y + h + 4.5, 7, (0, 0, 0), 0.5)
    win = c.window(x - 7, y - 7, x + w + 7, y + h + 4)
    region, xs, ys = win
    cov = c.aa(sd_round_rect(xs, ys, x - 7, y - 7, x + w + 7, y + h + 4, 6))
    t = np.clip((ys - (y - 7)) / (h + 11), 0, 1)[..., None]
    col = np.asarray(rgb("#5b5f66"), np.float32) * (1 - t) + np.asarray(rgb("#1d1f22"), np.float32) * t
    c.paint(region, cov, col)
    round_rect(c, x - 4.5, y - 4.5, x + w + 4.5, y + h + 2, 5, rgb("#0e0f11"))
    round_rect(c, x - 1.5, y - 1.5, x + w + 1.5, y + h + 1.5, 3.5, rgb("#070708"))

    # Name plate badge (the About hot-spot)
    ax, ay, aw, ah = ABOUT_SPOT
    round_rect(c, ax - 4, ay - 4, ax + aw + 4, ay + ah + 5, 5, (1, 1, 1), 0.06)
    round_rect(c, ax - 4, ay - 5, ax + aw + 4, ay + ah + 4, 5, (0, 0, 0), 0.6)
    round_rect(c, ax - 3, ay - 3, ax + aw + 3, ay + ah + 3, 4, rgb("#16171a"))

    ink = INK_OFF if off else INK
    dim = INK_DIM_OFF if off else INK_DIM

    text = Ink(c, fonts)
    ticks = Ink(c, fonts)
    titles = Ink(c, fonts)
    for place in KNOBS:
        draw_scale(ticks, text, titles, place, off)

    # Section titles
    cx, cy = led_centre(POWER_LED)
    titles.text(cx, 43, "POWER", 8.5, "bold", tracking=1.2)
    for led, name in zip(BAND_LEDS, BAND_NAMES):
        cx, cy = led_centre(led)
        titles.text(cx, 42, name, 12.5, "bold", tracking=1.5)
    cx, cy = led_centre(AUTO_LISTEN_LED)
    titles.text(cx, 43, "AUTO LISTEN", 8.5, "bold", tracking=1.0)
    ix, iy = led_centre(VU_LEDS[0])
    ox, oy = led_centre(VU_LEDS[1])
    titles.text(ix - 13, iy, "IN", 7.5, "bold", anchor="rm", tracking=0.8)
    titles.text(ox + 13, oy, "OUT", 7.5, "bold", anchor="lm", tracking=0.8)
    titles.text(956, iy, "VU", 9.5, "bold", anchor="lm", tracking=1.0)
    text.text(1052, 378, "FIVE-BAND SATURATING EQUALISER", 7.0, "semibold", tracking=1.4)

    # Maker mark in the left column
    titles.text(118, 414, "TALVENOR", 10.5, "bold", tracking=2.6)
    text.text(118, 428, "AUDIO INSTRUMENTS", 5.6, "semibold", tracking=1.6)
    mark = Ink(c, fonts)
    mx, my = 118, 384
    mark.arc(mx, my, 12, -150, 150, 1.6)
    for i, hgt in enumerate((4, 8, 11, 7, 3)):
        bx = mx - 8 + i * 4
        mark.line(bx, my + 5, bx, my + 5 - hgt, 2.0)

    engrave(c, ticks, dim, 0.5)
    engrave(c, text, ink, 0.6)
    engrave(c, titles, ink, 0.6)
    engrave(c, mark, ACCENT if not off else INK_DIM_OFF, 0.5)

    # Product name in the badge: lit from behind while the power is on
    name = Ink(c, fonts)
    bx, by = ABOUT_SPOT[0] + ABOUT_SPOT[2] / 2, ABOUT_SPOT[1] + ABOUT_SPOT[3] / 2
    name.text(bx, by - 3, "Ostrel", 24, "semibold", tracking=1.0)
    sub = Ink(c, fonts)
    sub.text(bx, by + 15, "TALVENOR", 5.8, "bold", tracking=2.4)
    if off:
        name.paint(rgb("#5d5a54"))
        sub.paint(rgb("#4d4a45"))
    else:
        name.paint(ACCENT, 0.55, blur_px=9)
        name.paint(rgb("#ffd58f"))
        sub.paint(rgb("#b9a37d"))

    if off:
        # Unlit: the whole face goes a little duller and colder.
        grey = c.rgb.mean(axis=2, keepdims=True)
        c.rgb[:] = (c.rgb * 0.55 + grey * 0.45) * 0.82
    return c.to_image(opaque=True)


# --- knobs --------------------------------------------------------------------------------------

KNOB_STYLES = {
    "blue": dict(cap=rgb("#2d63b3"), cap_light=rgb("#7fb0ff"), skirt=rgb("#1d1f23"), pointer=rgb("#f4f2ea"),
                 notch=rgb("#f4f2ea"), sheen=0.22),
    "silver": dict(cap=rgb("#b9bcc1"), cap_light=rgb("#f4f5f7"), skirt=rgb("#1f2124"), pointer=rgb("#161616"),
                   notch=rgb("#f0a640"), sheen=0.26),
    "disabled": dict(cap=rgb("#4f545b"), cap_light=rgb("#80868e"), skirt=rgb("#1f2023"), pointer=rgb("#8c8c88"),
                     notch=rgb("#6d6d6a"), sheen=0.10),
}


class KnobPainter:
    """One 192 x 192 frame per call; the lighting stays put while cap, knurl and pointer turn."""

    def __init__(self, style):
        self.st = KNOB_STYLES[style]
        self.size = 96
        c = Canvas(192, 192, SCALE)
        cx = cy = 48
        soft_shadow(c, lambda s: circle(s, cx, cy + 2.5, 33.5, (1, 1, 1)), 2.6, alpha=0.75)
        self.shadow = (c.rgb.copy(), c.a.copy())
        region, xs, ys = c.window(0, 0, 96, 96, pad=0)
        self.xs, self.ys = xs, ys
        self.dx, self.dy = xs - cx, ys - cy
        self.r = np.hypot(self.dx, self.dy)
        self.phi = np.arctan2(self.dx, -self.dy)  # clockwise from up, like knob_angle

    def frame(self, v):
        st = self.st
        c = Canvas(192, 192, SCALE)
        c.rgb[:], c.a[:] = self.shadow
        full = (slice(0, 192), slice(0, 192))
        rot = math.radians(knob_angle(v, KNOB_SWEEP))
        r, phi, dy = self.r, self.phi, self.dy
        light = np.clip(0.5 - dy / 70.0, 0, 1)  # top light

        # Skirt with knurled edge
        skirt_cov = c.aa(r - 34.0)
        ridges = 0.5 + 0.5 * np.cos(36 * (phi - rot))
        edge = np.clip((r - 29.5) / 4.5, 0, 1)
        shade = 0.75 + 0.9 * light + 0.55 * ridges * edge * (0.4 + light)
        c.paint(full, skirt_cov, np.asarray(st["skirt"], np.float32) * shade[..., None])
        # Chamfer between skirt and cap
        chamfer = c.aa(r - 29.0) * (1 - c.aa(r - 27.6))
        c.paint(full, chamfer, np.asarray(st["cap_light"], np.float32) * (0.25 + 0.75 * light)[..., None], 0.8)

        # Machined cap: conical sheen from the fixed light, faint concentric turning marks
        cap_cov = c.aa(r - 27.6)
        cone = np.cos(2 * (phi - 0.6)) * 0.5 + 0.5
        rings = 0.5 + 0.5 * np.sin(r * 9.0)
        t = np.clip(0.25 + 0.55 * light + st["sheen"] * (cone - 0.5) + 0.03 * (rings - 0.5), 0, 1)
        col = (np.asarray(st["cap"], np.float32) * (1 - t[..., None] * 0.55)
               + np.asarray(st["cap_light"], np.float32) * (t[..., None] * 0.55))
        c.paint(full, cap_cov, col)
        c.paint(full, c.aa(r - 27.6) * (1 - c.aa(r - 26.8)), (0, 0, 0), 0.35)

        # Pointer line on the cap and a notch through the skirt
        ax, ay = polar(48, 48, 8.5, math.degrees(rot))
        bx, by = polar(48, 48, 25.0, math.degrees(rot))
        segment(c, ax + 0.3, ay + 0.6, bx + 0.3, by + 0.6, 3.4, (0, 0, 0), 0.35)
        segment(c, ax, ay, bx, by, 3.0, st["pointer"])
        nx, ny = polar(48, 48, 29.6, math.degrees(rot))
        mx, my = polar(48, 48, 33.2, math.degrees(rot))
        segment(c, nx, ny, mx, my, 1.8, st["notch"])
        return c.to_image()


def knob_strip(style):
    painter = KnobPainter(style)
    strip = Image.new("RGBA", (192, 192 * 101))
    for k in range(101):
        strip.paste(painter.frame(k / 100.0), (0, 192 * k))
    return strip


# --- LEDs ---------------------------------------------------------------------------------------

LED_COLOURS = {
    "amber": (rgb("#ffb040"), rgb("#fff2c8"), rgb("#3a2410")),
    "red": (rgb("#ff3a2a"), rgb("#ffd0c0"), rgb("#3a1210")),
}


def led_cell(cell_units, dome_r, colour, lit):
    core, hot, dark = LED_COLOURS[colour]
    px = int(cell_units * SCALE)
    c = Canvas(px, px, SCALE)
    cx = cy = cell_units / 2
    region, xs, ys = c.window(0, 0, cell_units, cell_units, pad=0)
    r = np.hypot(xs - cx, ys - cy)
    if lit:
        halo = np.clip(1 - r / (cell_units / 2 - 0.3), 0, 1) ** 2.2
        c.paint(region, halo, core, 0.55)
    dome = c.aa(r - dome_r)
    if lit:
        t = np.clip(1 - np.hypot(xs - cx, ys - cy + dome_r * 0.15) / dome_r, 0, 1)[..., None]
        col = np.asarray(core, np.float32) * (1 - t ** 1.5) + np.asarray(hot, np.float32) * t ** 1.5
        c.paint(region, dome, col)
    else:
        t = np.clip(0.5 - (ys - cy) / (2 * dome_r), 0, 1)[..., None]
        col = np.asarray(dark, np.float32) * (0.7 + 0.6 * t)
        c.paint(region, dome, col)
    c.paint(region, dome * (1 - c.aa(r - dome_r + 0.8)), (0, 0, 0), 0.45)
    # Glint on the lens
    hx, hy = cx - dome_r * 0.3, cy - dome_r * 0.38
    glint = np.clip(1 - np.hypot((xs - hx) / (dome_r * 0.45), (ys - hy) / (dome_r * 0.3)), 0, 1) ** 1.4
    c.paint(region, glint * dome, (1, 1, 1), 0.55 if not lit else 0.7)
    return c.to_image()


def led_grid(cell_units, dome_r, colour, columns):
    px = int(cell_units * SCALE)
    grid = Image.new("RGBA", (px * columns, px * 2))
    unlit = led_cell(cell_units, dome_r, colour, False)
    lit = led_cell(cell_units, dome_r, colour, True)
    grid.paste(unlit, (0, 0))
    grid.paste(lit, (0, px))
    if columns == 2:  # the Power-off look: the unlit LED in both rows
        grid.paste(unlit, (px, 0))
        grid.paste(unlit, (px, px))
    return grid


# --- VU meter -----------------------------------------------------------------------------------

VU_PIVOT = (101, 156)


def vu_level(vu_db):
    """Needle travel (0..1, linear in amplitude) at which a VU marking sits; +3 VU is full scale."""
    return 10 ** ((vu_db - 3) / 20.0)


def vu_angle(level):
    return -VU_SWEEP / 2 + VU_SWEEP * level


def vu_face(fonts):
    c = Canvas(404, 230, SCALE)
    w, h = 202, 115
    region, xs, ys = c.window(0, 0, w, h, pad=0)
    cov = c.aa(sd_round_rect(xs, ys, 0, 0, w, h, 3.5))
    # Warm backlit card, brighter in the middle
    glow = np.clip(1 - np.hypot((xs - 101) / 150, (ys - 70) / 110), 0, 1)[..., None]
    col = np.asarray(rgb("#d9c9a0"), np.float32) * (1 - glow) + np.asarray(rgb("#fbf1d6"), np.float32) * glow
    c.paint(region, cov, col)

    px, py = VU_PIVOT
    ink = Ink(c, fonts)
    red = Ink(c, fonts)
    ink.arc(px, py, 108, vu_angle(vu_level(-20)), vu_angle(vu_level(0)), 0.9, steps=120)
    red.arc(px, py, 109.6, vu_angle(vu_level(0)), vu_angle(1.0), 4.0, steps=40)
    marks = [-20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3]
    for m in marks:
        a = vu_angle(vu_level(m))
        target = red if m > 0 else ink
        ax, ay = polar(px, py, 108, a)
        bx, by = polar(px, py, 116, a)
        target.line(ax, ay, bx, by, 1.1)
        lx, ly = polar(px, py, 123, a)
        target.text(lx, ly, ("+%d" % m) if m > 0 else ("%d" % m), 7.5 if abs(m) < 10 else 7.0, "semibold")
    for m in [-15, -8, -6, -4, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5]:
        a = vu_angle(vu_level(m))
        ax, ay = polar(px, py, 108, a)
        bx, by = polar(px, py, 112, a)
        (red if m > 0 else ink).line(ax, ay, bx, by, 0.8)
    # Amplitude scale underneath: percent of 0 VU
    for pct in range(0, 101, 10):
        a = vu_angle(pct / 100.0 * vu_level(0))
        ax, ay = polar(px, py, 104.5, a)
        bx, by = polar(px, py, 101 if pct % 50 else 99, a)
        ink.line(ax, ay, bx, by, 0.6)
    for pct in (0, 50, 100):
        a = vu_angle(pct / 100.0 * vu_level(0))
        lx, ly = polar(px, py, 93, a)
        ink.text(lx, ly, "%d" % pct, 5.6, "semibold")
    ink.text(101, 78, "VU", 17, "semibold", tracking=1.0)
    ink.text(168, 100, "%", 6.5, "semibold")
    ink.paint(rgb("#1b1a17"))
    red.paint(rgb("#c2281d"))
    return c


def vu_strip(fonts):
    face = vu_face(fonts)
    px, py = VU_PIVOT
    strip = Image.new("RGBA", (404, 230 * 101))
    for k in range(101):
        c = Canvas(404, 230, SCALE)
        c.rgb[:], c.a[:] = face.rgb, face.a
        a = vu_angle(k / 100.0)
        tx, ty = polar(px, py, 117, a)
        bx, by = polar(px, py, 38, a)
        # Needle shadow on the card, then the needle
        segment(c, bx + 1.2, by + 1.6, tx + 1.2, ty + 1.6, 1.3, (0.25, 0.18, 0.05), 0.25)
        segment(c, bx, by, tx, ty, 1.05, rgb("#141414"))
        segment(c, bx, by, *polar(px, py, 70, a), 1.9, rgb("#141414"))
        # Cover over the pivot
        region, xs, ys = c.window(0, 0, 202, 115, pad=0)
        cover = c.aa(sd_circle(xs, ys, px, py, 52))
        t = np.clip((ys - (py - 52)) / 30, 0, 1)[..., None]
        col = np.asarray(rgb("#3a3c40"), np.float32) * (1 - t) + np.asarray(rgb("#17181a"), np.float32) * t
        c.paint(region, cover, col)
        c.paint(region, cover * (1 - c.aa(sd_circle(xs, ys, px, py, 51.2))), (1, 1, 1), 0.18)
        # Glass: a soft diagonal reflection and a darker rim
        gl = np.clip(1 - np.abs((xs - 0.55 * ys) - 40) / 60, 0, 1) * np.clip(1 - ys / 115, 0, 1)
        c.paint(region, gl * c.aa(sd_round_rect(xs, ys, 0, 0, 202, 115, 3.5)), (1, 1, 1), 0.10)
        rim = c.aa(sd_round_rect(xs, ys, 0, 0, 202, 115, 3.5)) * (1 - c.aa(sd_round_rect(xs, ys, 1.5, 1.5, 200.5, 113.5, 2.5)))
        c.paint(region, rim, (0, 0, 0), 0.35)
        strip.paste(c.to_image(), (0, 230 * k))
    return strip


# --- bottom bar buttons -------------------------------------------------------------------------


def banner(fonts):
    out = Image.new("RGBA", (342, 108))
    for pressed in (0, 1):
        c = Canvas(342, 54, SCALE)
        ink = Ink(c, fonts)
        y = 13.5 + (0.5 if pressed else 0)
        mx = 14
        ink.arc(mx, y, 8.2, -150, 150, 1.3)
        for i, hgt in enumerate((3, 6, 8, 5, 2)):
            bx = mx - 5.6 + i * 2.8
            ink.line(bx, y + 3.5, bx, y + 3.5 - hgt, 1.4)
        word = Ink(c, fonts)
        word.text(29, y, "TALVENOR", 11, "bold", anchor="lm", tracking=2.4)
        word.text(29 + word.text_width("TALVENOR", 11, "bold", 2.4) + 6, y, "AUDIO", 11, "regular",
                  anchor="lm", tracking=2.4)
        ink.paint(ACCENT if not pressed else rgb("#ffc978"))
        word.paint(rgb("#cfc9bb") if not pressed else rgb("#ffffff"))
        out.paste(c.to_image(), (0, 54 * pressed))
    return out


def settings(fonts):
    out = Image.new("RGBA", (46, 108))
    for pressed in (0, 1):
        c = Canvas(46, 54, SCALE)
        cx, cy = 11.5, 13.5 + (0.4 if pressed else 0)
        region, xs, ys = c.window(0, 0, 23, 27, pad=0)
        r = np.hypot(xs - cx, ys - cy)
        phi = np.arctan2(xs - cx, -(ys - cy))
        teeth = np.clip((np.cos(8 * phi) - 0.1) * 3.0, 0, 1)
        outer = 6.2 + 1.9 * teeth
        d = np.maximum(r - outer, -(r - 2.4))
        colour = rgb("#b9b3a6") if not pressed else ACCENT
        c.paint(region, c.aa(d), colour)
        out.paste(c.to_image(), (0, 54 * pressed))
    return out


# --- About page ---------------------------------------------------------------------------------


def about(fonts):
    c = Canvas(PANEL_W * SCALE, PANEL_H * SCALE, SCALE)
    ys = (np.arange(c.h, dtype=np.float32)[:, None] + 0.5) / c.h
    xs = (np.arange(c.w, dtype=np.float32)[None, :] + 0.5) / c.w
    glow = np.clip(1 - np.hypot((xs - 0.3) / 0.8, (ys - 0.45) / 0.9), 0, 1)
    base = np.asarray(rgb("#111317"), np.float32) * (1 - glow[..., None]) + np.asarray(rgb("#23272e"), np.float32) * glow[..., None]
    c.rgb[:] = base * (1.0 + brushed_noise(c.h, c.w, 3, 0.02)[..., None])
    c.a[:] = 1.0

    # A response curve of five bands across the lower half
    grid = Ink(c, fonts)
    for i in range(11):
        x = 80 + i * 112
        grid.line(x, 250, x, 420, 0.6)
    for yv in (270, 300, 335, 370, 400):
        grid.line(80, yv, 1200, yv, 0.6)
    grid.paint(rgb("#ffffff"), 0.05)
    curve = Ink(c, fonts)
    pts = []
    bands = [(0.08, 18, 0.10), (0.28, -12, 0.09), (0.5, 10, 0.07), (0.7, -8, 0.08), (0.92, 14, 0.10)]
    for i in range(401):
        t = i / 400
        g = sum(a * math.exp(-((t - f) / w) ** 2) for f, a, w in bands)
        pts.append((80 + 1120 * t, 335 - g * 2.6))
    for a, b in zip(pts, pts[1:]):
        curve.line(a[0], a[1], b[0], b[1], 2.0)
    curve.paint(ACCENT, 0.6, blur_px=14)
    curve.paint(rgb("#ffcf80"))
    # The five bands' handles on the curve
    for (f, a, w), band in zip(bands, BAND_NAMES):
        g = sum(a2 * math.exp(-((f - f2) / w2) ** 2) for f2, a2, w2 in bands)
        x, y = 80 + 1120 * f, 335 - g * 2.6
        circle(c, x, y, 6.5, rgb("#111317"))
        ring(c, x, y, 6.5, 4.6, rgb("#ffcf80"))
        label = Ink(c, fonts)
        label.text(x, y + (-20 if a > 0 else 20), band, 10, "bold", tracking=1.5)
        label.paint(rgb("#c9c1ae"), 0.9)

    title = Ink(c, fonts)
    title.text(80, 128, "Ostrel", 92, "semibold", anchor="lm", tracking=2.0)
    title.paint(ACCENT, 0.35, blur_px=22)
    title.paint(rgb("#f4eddc"))
    sub = Ink(c, fonts)
    sub.text(86, 192, "FIVE-BAND SATURATING EQUALISER", 15, "semibold", anchor="lm", tracking=4.0)
    sub.text(86, 46, "TALVENOR", 16, "bold", anchor="lm", tracking=6.0)
    sub.paint(rgb("#c9c1ae"))
    small = Ink(c, fonts)
    lines = [
        "Mid, stereo and side processing  \u00b7  band listen with level matching  \u00b7  4x oversampled bands",
        "Type: Source Sans Pro \u00a9 2010-2018 Adobe, SIL Open Font License 1.1  \u00b7  Built with JUCE  \u00b7  "
        "Licensed under the GNU GPL version 3",
    ]
    small.text(86, 438, lines[0], 9.5, "regular", anchor="lm", tracking=0.4)
    small.text(86, 454, lines[1], 9.5, "regular", anchor="lm", tracking=0.4)
    small.text(1200, 454, "Click to close", 9.5, "semibold", anchor="rm", tracking=0.6)
    small.paint(rgb("#8d887d"))
    # Mark next to the maker name
    mark = Ink(c, fonts)
    mx, my = 60, 46
    mark.arc(mx, my, 12, -150, 150, 1.8)
    for i, hgt in enumerate((4, 8, 11, 7, 3)):
        bx = mx - 8 + i * 4
        mark.line(bx, my + 5, bx, my + 5 - hgt, 2.2)
    mark.paint(ACCENT)
    return c.to_image(opaque=True)


# --- jobs ---------------------------------------------------------------------------------------

# name -> (painter, pngquant quality or None for 8-bit RGBA). The knob strips tolerate a smaller palette:
# the knob frames are small and mostly flat, so they are quantised to a quality target.
FULL, STRIP = "0-100", "0-88"
PICTURES = {
    "Background.png": (lambda f: draw_panel(f, False), FULL),
    "BackgroundOff.png": (lambda f: draw_panel(f, True), FULL),
    "About.png": (about, FULL),
    "KnobBlue.png": (lambda f: knob_strip("blue"), STRIP),
    "KnobBlueDisabled.png": (lambda f: knob_strip("disabled"), STRIP),
    "KnobSilverA.png": (lambda f: knob_strip("silver"), STRIP),
    "Led.png": (lambda f: led_grid(28, 9.0, "amber", 2), FULL),
    "MeterLed.png": (lambda f: led_grid(19, 6.0, "amber", 2), FULL),
    "PowerLed.png": (lambda f: led_grid(28, 9.5, "red", 1), FULL),
    "VUMeter.png": (vu_strip, FULL),
    "banner.png": (banner, None),
    "settings.png": (settings, None),
}

_ARGS = None


def make(name):
    painter, quality = PICTURES[name]
    fonts = Fonts(os.path.join(_ARGS.fonts, "source_sans_pro.otf"),
                  os.path.join(_ARGS.fonts, "SourceSansPro-Semibold.otf"),
                  os.path.join(_ARGS.fonts, "SourceSansPro-Bold.otf"))
    image = painter(fonts)
    target = os.path.join(_ARGS.out, name)
    if quality:
        with tempfile.TemporaryDirectory() as tmp:
            raw = os.path.join(tmp, name)
            image.save(raw, compress_level=1)
            subprocess.run([_ARGS.pngquant, "--force", "--strip", "--speed", "3", "--quality", quality, "--output",
                            target, "256", raw], check=True)
    else:
        image.save(target, optimize=True)
    return name


# Default frames of the knobs, in the order of KNOBS: gains and frequencies centred, Mix full, Sat 0.
PREVIEW_KNOB_FRAMES = [50, 50, 50, 100] + [50, 50, 0] * 5
PREVIEW_KNOB_IMAGES = [k["image"] + ".png" for k in LAYOUT["knobs"]]


def editor_preview(load, power_on, vu_frame):
    """The panel as the editor composes it at 100 %, drawn at 2x: every control at its place."""
    panel = load("Background.png" if power_on else "BackgroundOff.png").copy()
    column = 0 if power_on else 1

    def put(image, frame_w, frame_h, col, row, x, y):
        cell = image.crop((col * frame_w, row * frame_h, (col + 1) * frame_w, (row + 1) * frame_h))
        panel.alpha_composite(cell, (x * SCALE, y * SCALE))

    knobs = {n: load(n) for n in set(PREVIEW_KNOB_IMAGES)}
    for place, frame, name in zip(KNOBS, PREVIEW_KNOB_FRAMES, PREVIEW_KNOB_IMAGES):
        put(knobs[name], 192, 192, 0, frame, place.x, place.y)
    led, meter_led, power = load("Led.png"), load("MeterLed.png"), load("PowerLed.png")
    put(power, 56, 56, 0, 1 if power_on else 0, POWER_LED[0], POWER_LED[1])
    for i, (x, y, s) in enumerate(BAND_LEDS + [AUTO_LISTEN_LED]):
        put(led, 56, 56, column, 0 if i in (2, 5) else 1, x, y)
    for i, (x, y, s) in enumerate(VU_LEDS):
        put(meter_led, 38, 38, column, 1 if i == 1 else 0, x, y)
    put(load("VUMeter.png"), 404, 230, 0, vu_frame, VU_METER[0], VU_METER[1])
    return panel


def contact_sheet(out_dir, path):
    def load(n):
        return Image.open(os.path.join(out_dir, n)).convert("RGBA")

    sheet_w = 2600
    rows = [("Editor preview, Power on (100 %)", editor_preview(load, True, 62).resize((1280, 472), Image.LANCZOS), 0),
            ("Editor preview, Power off (100 %)", editor_preview(load, False, 0).resize((1280, 472), Image.LANCZOS), 0)]
    for n in ("Background.png", "BackgroundOff.png", "About.png"):
        rows.append((n, load(n).resize((1280, 472), Image.LANCZOS), 1280))
    strip_rows = []
    for n in ("KnobBlue.png", "KnobBlueDisabled.png", "KnobSilverA.png"):
        s = load(n)
        frames = [s.crop((0, 192 * k, 192, 192 * (k + 1))) for k in (0, 10, 25, 29, 50, 75, 90, 100)]
        strip_rows.append((n + "  frames 0 10 25 29 50 75 90 100", frames))
    s = load("VUMeter.png")
    strip_rows.append(("VUMeter.png  frames 0 25 50 71 100",
                       [s.crop((0, 230 * k, 404, 230 * (k + 1))) for k in (0, 25, 50, 71, 100)]))
    misc = [load(n) for n in ("Led.png", "MeterLed.png", "PowerLed.png", "banner.png", "settings.png")]
    strip_rows.append(("Led.png  MeterLed.png  PowerLed.png  banner.png  settings.png (columns: normal, Power off; rows: unlit, lit)",
                       [m.resize((m.width * 2, m.height * 2), Image.NEAREST) for m in misc]))
    height = 40 + sum(472 + 50 for _ in rows[:2]) + 40
    height = 30
    layout = []
    y = 30
    for i, (n, img, _) in enumerate(rows):
        x = 20 if i % 2 == 0 else 1320
        layout.append((n, img, x, y))
        if i % 2 == 1:
            y += 472 + 50
    if len(rows) % 2:
        y += 472 + 50
    for label, frames in strip_rows:
        layout.append((label, frames, 20, y))
        y += max(f.height for f in frames) + 50
    sheet = Image.new("RGB", (sheet_w, y), (58, 60, 64))
    d = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(os.path.join(_ARGS.fonts, "SourceSansPro-Semibold.otf"), 20)
    for label, item, x, yy in layout:
        d.text((x, yy - 24), label, fill=(230, 230, 230), font=font)
        if isinstance(item, list):
            cx = x
            for f in item:
                sheet.paste(f, (cx, yy), f)
                cx += f.width + 16
        else:
            sheet.paste(item, (x, yy), item)
    sheet.save(path, optimize=True)


def write_layout_header(path):
    """The editor's copy of the layout: C++ tables in the order in which the editor creates its controls."""
    def rect(x, y, w, h):
        return "{%d, %d, %d, %d}" % (x, y, w, h)

    size = LAYOUT["knobSize"]
    main_knobs = [k for k in LAYOUT["knobs"] if "band" not in k]
    band_knobs = [k for k in LAYOUT["knobs"] if "band" in k]

    def knob(k):
        return '    {"%s_png", %s, %s, %d},' % (k["image"], rect(k["x"], k["y"], size, size), k["parameter"],
                                                k.get("band", 0))

    def led(led):
        return "    {%d, %s}," % (led["x"], led["parameter"])

    # The editor's LED maker takes the x position alone.
    rows = {(led["y"], led["size"]) for led in LAYOUT["leds"]}
    if len(rows) != 1:
        sys.exit("%s: the LEDs must share one row and one size" % LAYOUT_FILE)
    (led_y, led_size), = rows

    power = LAYOUT["powerLed"]
    vu_in, vu_out = sorted(LAYOUT["vuLeds"], key=lambda led: led["vuMode"])
    lines = [
        "#pragma once",
        "",
        "// Written by resources/artwork/ostrel_artwork.py from resources/PanelLayout.json, the layout the artwork",
        "// is drawn for. Logical pixels at scale 1.0.",
        "",
        '#include "dsp/ParameterIndex.h"',
        "",
        "namespace Kesk",
        "{",
        "namespace PanelLayout",
        "{",
        "struct Rect",
        "{",
        "    int x, y, width, height;",
        "};",
        "",
        "struct KnobPlacement",
        "{",
        "    const char* image;",
        "    Rect bounds;",
        "    int parameter;",
        "    int band; // 0: not a band knob",
        "};",
        "",
        "struct LedPlacement",
        "{",
        "    int x;",
        "    int parameter;",
        "};",
        "",
        "// Main knobs: Input, Output, Mode, Mix.",
        "constexpr KnobPlacement mainKnobs[] = {",
    ] + [knob(k) for k in main_knobs] + [
        "};",
        "",
        "// Band by band: Gain, Freq, Saturation.",
        "constexpr KnobPlacement bandKnobs[] = {",
    ] + [knob(k) for k in band_knobs] + [
        "};",
        "",
        "constexpr Rect powerLed = %s;" % rect(power["x"], power["y"], power["size"], power["size"]),
        "",
        "// The band switches, then auto listen, in one row.",
        "constexpr int ledY = %d;" % led_y,
        "constexpr int ledSize = %d;" % led_size,
        "constexpr LedPlacement leds[] = {",
    ] + [led(x) for x in LAYOUT["leds"]] + [
        "};",
        "",
        "constexpr Rect vuInLed = %s;" % rect(vu_in["x"], vu_in["y"], vu_in["size"], vu_in["size"]),
        "constexpr Rect vuOutLed = %s;" % rect(vu_out["x"], vu_out["y"], vu_out["size"], vu_out["size"]),
        "constexpr Rect vuMeter = %s;" % rect(*VU_METER),
        "constexpr Rect aboutButton = %s;" % rect(*ABOUT_SPOT),
        "} // namespace PanelLayout",
        "} // namespace Kesk",
    ]
    text = "\n".join(lines) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    global _ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--layout-header", help="write the editor's layout header to this file and draw nothing")
    p.add_argument("--fonts")
    p.add_argument("--out")
    p.add_argument("--contact-sheet")
    p.add_argument("--pngquant", default="pngquant")
    p.add_argument("--only", nargs="*")
    _ARGS = p.parse_args()
    if _ARGS.layout_header:
        write_layout_header(_ARGS.layout_header)
        return
    if not _ARGS.fonts or not _ARGS.out:
        p.error("--fonts and --out are required to draw")
    os.makedirs(_ARGS.out, exist_ok=True)
    names = _ARGS.only or list(PICTURES)
    # Largest jobs first so the pool stays busy.
    order = ["VUMeter.png", "KnobSilverA.png", "KnobBlue.png", "KnobBlueDisabled.png", "Background.png",
             "BackgroundOff.png", "About.png"]
    names.sort(key=lambda n: order.index(n) if n in order else len(order))
    with Pool(min(len(names), os.cpu_count() or 1)) as pool:
        for done in pool.imap_unordered(make, names):
            pass
    if _ARGS.contact_sheet:
        contact_sheet(_ARGS.out, _ARGS.contact_sheet)


if __name__ == "__main__":
    main()
