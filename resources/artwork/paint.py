"""Small anti-aliased painting kit on numpy arrays: premultiplied RGBA canvases, distance-field shapes
and supersampled ink layers for text and strokes. Everything is deterministic."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont


def rgb(hex_colour):
    hex_colour = hex_colour.lstrip("#")
    return tuple(int(hex_colour[i : i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Canvas:
    """Premultiplied RGBA in float32. Coordinates of the drawing calls are in units; one unit is
    `scale` pixels (the pictures are drawn at twice the editor's logical size, so scale is 2)."""

    def __init__(self, width_px, height_px, scale=1.0, colour=None):
        self.w, self.h, self.s = width_px, height_px, scale
        self.rgb = np.zeros((height_px, width_px, 3), np.float32)
        self.a = np.zeros((height_px, width_px), np.float32)
        if colour is not None:
            self.rgb[:] = colour
            self.a[:] = 1.0

    # Pixel window covering a unit-space box, clipped to the canvas.
    def window(self, x0, y0, x1, y1, pad=2):
        px0 = max(0, int(math.floor(x0 * self.s)) - pad)
        py0 = max(0, int(math.floor(y0 * self.s)) - pad)
        px1 = min(self.w, int(math.ceil(x1 * self.s)) + pad)
        py1 = min(self.h, int(math.ceil(y1 * self.s)) + pad)
        if px1 <= px0 or py1 <= py0:
            return None
        ys, xs = np.mgrid[py0:py1, px0:px1].astype(np.float32)
        # Unit coordinates of pixel centres.
        return (slice(py0, py1), slice(px0, px1)), (xs + 0.5) / self.s, (ys + 0.5) / self.s

    def paint(self, region, coverage, colour, alpha=1.0):
        """Composite `colour` (rgb tuple or HxWx3 array) over the region with coverage 0..1."""
        sl = region
        a = np.clip(coverage, 0.0, 1.0).astype(np.float32) * alpha
        col = np.asarray(colour, np.float32)
        if col.ndim == 1:
            col = col.reshape(1, 1, 3)
        self.rgb[sl] = self.rgb[sl] * (1.0 - a[..., None]) + col * a[..., None]
        self.a[sl] = self.a[sl] * (1.0 - a) + a

    def aa(self, distance):
        """Coverage from a signed distance in units (negative inside), one pixel wide edge."""
        return np.clip(0.5 - distance * self.s, 0.0, 1.0)

    def erase_outside(self, region, coverage):
        self.rgb[region] *= coverage[..., None]
        self.a[region] *= coverage

    def to_image(self, opaque=False):
        a = self.a
        out = np.empty((self.h, self.w, 4), np.float32)
        safe = np.where(a > 1e-6, a, 1.0)
        out[..., :3] = self.rgb / safe[..., None]
        out[..., 3] = a
        if opaque:
            out[..., :3] = self.rgb
            out[..., 3] = 1.0
        data = np.clip(out * 255.0 + 0.5, 0, 255).astype(np.uint8)
        image = Image.fromarray(data, "RGBA")
        return image.convert("RGB") if opaque else image

    def blit(self, image, x_px, y_px):
        """Composite a straight-alpha RGBA PIL image with its top-left at pixel (x_px, y_px)."""
        arr = np.asarray(image.convert("RGBA"), np.float32) / 255.0
        h, w = arr.shape[:2]
        x0, y0 = max(0, x_px), max(0, y_px)
        x1, y1 = min(self.w, x_px + w), min(self.h, y_px + h)
        if x1 <= x0 or y1 <= y0:
            return
        src = arr[y0 - y_px : y1 - y_px, x0 - x_px : x1 - x_px]
        self.paint((slice(y0, y1), slice(x0, x1)), src[..., 3], src[..., :3])


# --- signed distances (units) ------------------------------------------------------------------

def sd_circle(xs, ys, cx, cy, r):
    return np.hypot(xs - cx, ys - cy) - r


def sd_round_rect(xs, ys, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx = np.abs(xs - cx) - hx
    qy = np.abs(ys - cy) - hy
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def sd_segment(xs, ys, ax, ay, bx, by, half_width):
    pax, pay = xs - ax, ys - ay
    bax, bay = bx - ax, by - ay
    h = np.clip((pax * bax + pay * bay) / max(bax * bax + bay * bay, 1e-9), 0.0, 1.0)
    return np.hypot(pax - bax * h, pay - bay * h) - half_width


# --- shapes --------------------------------------------------------------------------------------

def circle(c, cx, cy, r, colour, alpha=1.0):
    win = c.window(cx - r, cy - r, cx + r, cy + r)
    if win:
        region, xs, ys = win
        c.paint(region, c.aa(sd_circle(xs, ys, cx, cy, r)), colour, alpha)


def ring(c, cx, cy, r_outer, r_inner, colour, alpha=1.0):
    win = c.window(cx - r_outer, cy - r_outer, cx + r_outer, cy + r_outer)
    if win:
        region, xs, ys = win
        d = sd_circle(xs, ys, cx, cy, r_outer)
        d = np.maximum(d, -(d + (r_outer - r_inner)))
        c.paint(region, c.aa(d), colour, alpha)


def round_rect(c, x0, y0, x1, y1, r, colour, alpha=1.0):
    win = c.window(x0, y0, x1, y1)
    if win:
        region, xs, ys = win
        c.paint(region, c.aa(sd_round_rect(xs, ys, x0, y0, x1, y1, r)), colour, alpha)


def segment(c, ax, ay, bx, by, width, colour, alpha=1.0):
    hw = width / 2
    win = c.window(min(ax, bx) - hw, min(ay, by) - hw, max(ax, bx) + hw, max(ay, by) + hw)
    if win:
        region, xs, ys = win
        c.paint(region, c.aa(sd_segment(xs, ys, ax, ay, bx, by, hw)), colour, alpha)


def soft_shadow(c, shape_fn, blur_units, colour=(0, 0, 0), alpha=0.5, margin=None):
    """Paint a blurred copy of a shape. shape_fn(canvas) paints white coverage on a scratch canvas of
    the same geometry."""
    scratch = Canvas(c.w, c.h, c.s)
    shape_fn(scratch)
    mask = Image.fromarray(np.clip(scratch.a * 255, 0, 255).astype(np.uint8), "L")
    mask = mask.filter(ImageFilter.GaussianBlur(blur_units * c.s))
    cov = np.asarray(mask, np.float32) / 255.0
    c.paint((slice(0, c.h), slice(0, c.w)), cov, colour, alpha)


# --- text and strokes through supersampled ink ---------------------------------------------------

class Fonts:
    def __init__(self, regular, semibold, bold=None):
        self.paths = {"regular": regular, "semibold": semibold, "bold": bold or semibold}
        self.cache = {}

    def get(self, style, size_px):
        key = (style, int(round(size_px)))
        if key not in self.cache:
            self.cache[key] = ImageFont.truetype(self.paths[style], key[1])
        return self.cache[key]


class Ink:
    """A coverage layer drawn with PIL at `ss` times the canvas resolution and reduced with a box
    filter: anti-aliased strokes, arcs and tracked text in unit coordinates."""

    def __init__(self, canvas, fonts, ss=3):
        self.c, self.fonts, self.ss = canvas, fonts, ss
        self.k = canvas.s * ss
        self.img = Image.new("L", (canvas.w * ss, canvas.h * ss), 0)
        self.draw = ImageDraw.Draw(self.img)

    def p(self, x, y):
        return (x * self.k, y * self.k)

    def line(self, ax, ay, bx, by, width):
        self.draw.line([self.p(ax, ay), self.p(bx, by)], fill=255, width=max(1, int(round(width * self.k))))

    def polygon(self, points):
        self.draw.polygon([self.p(x, y) for x, y in points], fill=255)

    def arc(self, cx, cy, r, start_deg, end_deg, width, steps=None):
        """Arc in knob angles (degrees clockwise from straight up)."""
        steps = steps or max(8, int(abs(end_deg - start_deg) / 2))
        pts = []
        for i in range(steps + 1):
            a = math.radians(start_deg + (end_deg - start_deg) * i / steps)
            pts.append(self.p(cx + r * math.sin(a), cy - r * math.cos(a)))
        self.draw.line(pts, fill=255, width=max(1, int(round(width * self.k))), joint="curve")

    def text_width(self, text, size, style="semibold", tracking=0.0):
        font = self.fonts.get(style, size * self.k)
        total = 0.0
        for i, ch in enumerate(text):
            total += font.getlength(ch)
            if i + 1 < len(text):
                total += tracking * self.k
        return total / self.k

    def text(self, x, y, text, size, style="semibold", anchor="mm", tracking=0.0):
        """Text with its anchor point at (x, y); anchor as PIL's (l/m/r, m for the middle of caps)."""
        font = self.fonts.get(style, size * self.k)
        width = self.text_width(text, size, style, tracking) * self.k
        px, py = self.p(x, y)
        if anchor[0] == "m":
            px -= width / 2
        elif anchor[0] == "r":
            px -= width
        # Vertical placement on the cap height, so short and tall labels line up.
        cap_top, cap_bottom = font.getbbox("H", anchor="ls")[1], 0
        if anchor[1] == "m":
            py -= (cap_top + cap_bottom) / 2
        elif anchor[1] == "t":
            py -= cap_top
        for ch in text:
            self.draw.text((px, py), ch, font=font, fill=255, anchor="ls")
            px += font.getlength(ch) + tracking * self.k

    def coverage(self):
        small = self.img.resize((self.c.w, self.c.h), Image.BOX)
        return np.asarray(small, np.float32) / 255.0

    def paint(self, colour, alpha=1.0, offset_px=(0, 0), blur_px=0.0):
        cov = self.coverage()
        if blur_px > 0:
            img = Image.fromarray((cov * 255).astype(np.uint8), "L").filter(ImageFilter.GaussianBlur(blur_px))
            cov = np.asarray(img, np.float32) / 255.0
        dx, dy = offset_px
        if dx or dy:
            cov = np.roll(np.roll(cov, dy, axis=0), dx, axis=1)
        self.c.paint((slice(0, self.c.h), slice(0, self.c.w)), cov, colour, alpha)


def engrave(canvas, ink, colour, shadow_alpha=0.55, highlight=None):
    """Screen-printed look: a dark hairline shadow under the ink, then the ink."""
    ink.paint((0, 0, 0), shadow_alpha, offset_px=(0, 1))
    if highlight is not None:
        ink.paint(highlight, 0.25, offset_px=(0, -1))
    ink.paint(colour)


def knob_angle(v, sweep):
    """Angle in degrees clockwise from straight up for the travel fraction v (0..1)."""
    return -sweep / 2 + sweep * v


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)
