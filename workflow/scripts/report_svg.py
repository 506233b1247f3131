"""Inline SVG for the grid page: small panels of rates with their 95%
intervals, and stacked bars of what a read pipeline lost.

Every point says what it stands for in data- attributes (its series, bin,
counts and interval), so that a reader or a test can check the drawing
against grid.tsv; its <title> is shown on hover.
"""
import html
import math

# Okabe and Ito's palette, told apart with every common colour-vision
# deficiency; yellow last, as it is faint on white.
PALETTE = ["#000000", "#E69F00", "#56B4E9", "#009E73", "#0072B2", "#D55E00",
           "#CC79A7", "#F0E442"]
MARKERS = ["circle", "square", "triangle", "diamond", "triangle-down",
           "pentagon", "hexagon", "star"]
MAX_SERIES = len(PALETTE)
# Fewer chimeras (or species) than this in a bin: the point is drawn hollow
# and joined to nothing, as its interval is too wide to read a trend from.
FEW = 10
Z95 = 1.959964

PANEL_W, PANEL_H = 300, 214
P_LEFT, P_RIGHT, P_TOP, P_BOTTOM = 42, 8, 34, 40


def wilson(k, n, z=Z95):
    """Wilson score interval of k successes in n trials; None for n = 0."""
    if n == 0:
        return None
    p = k / n
    scale = 1 + z * z / n
    centre = (p + z * z / (2 * n)) / scale
    half = z / scale * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n))
    return max(0.0, centre - half), min(1.0, centre + half)


class Style:
    """A series' colour and marker, fixed for the whole page: the k-th
    series named takes colour k mod 8 and, past eight, another marker
    too, so no two series ever share both."""

    def __init__(self, names):
        self.of = {}
        for k, name in enumerate(names):
            colour = PALETTE[k % len(PALETTE)]
            marker = MARKERS[(k + k // len(PALETTE)) % len(MARKERS)]
            self.of[name] = (colour, marker)


def _polygon(cx, cy, r, sides, turn=-math.pi / 2, inner=None):
    points = []
    count = sides * (2 if inner else 1)
    for i in range(count):
        radius = inner if inner and i % 2 else r
        angle = turn + 2 * math.pi * i / count
        points.append(f"{cx + radius * math.cos(angle):.1f},{cy + radius * math.sin(angle):.1f}")
    return " ".join(points)


def marker(shape, cx, cy, colour, hollow, attributes, title):
    """One point: filled, or white inside (hollow) with its outline."""
    fill = "#ffffff" if hollow else colour
    paint = f'fill="{fill}" stroke="{colour}" stroke-width="1.5"'
    r = 4.2
    if shape == "circle":
        body = f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r}"'
    else:
        sides = {"square": (4, math.pi / 4), "triangle": (3, -math.pi / 2),
                 "diamond": (4, 0.0), "triangle-down": (3, math.pi / 2),
                 "pentagon": (5, -math.pi / 2), "hexagon": (6, 0.0),
                 "star": (5, -math.pi / 2)}[shape]
        inner = r * 0.45 if shape == "star" else None
        points = _polygon(cx, cy, r * (1.25 if shape == "star" else 1.1), sides[0],
                          sides[1], inner)
        body = f'<polygon points="{points}"'
    return (f'{body} class="point{" hollow" if hollow else ""}" {paint}{attributes}>'
            f'<title>{html.escape(title)}</title></{"circle" if shape == "circle" else "polygon"}>')


def legend(style, names):
    """The page's key: one swatch per series, as on every panel."""
    width = 24 + 8 * max((len(n) for n in names), default=0)
    rows = []
    for k, name in enumerate(names):
        colour, shape = style.of[name]
        y = 12 + 18 * k
        rows.append(f'<line x1="2" x2="22" y1="{y}" y2="{y}" stroke="{colour}" stroke-width="2"/>')
        rows.append(marker(shape, 12, y, colour, False, "", name))
        rows.append(f'<text x="30" y="{y + 4}">{html.escape(name)}</text>')
    return (f'<svg class="legend" xmlns="http://www.w3.org/2000/svg" width="{width + 40}" '
            f'height="{18 * len(names) + 6}" font-family="sans-serif" font-size="12">'
            + "".join(rows) + "</svg>")


def nice_top(value):
    """The smallest of 0.05, 0.1, 0.2, 0.5 and 1 at or above value: rare
    false positives get an axis they can be read on."""
    return next((top for top in (0.05, 0.1, 0.2, 0.5) if value <= top), 1.0)


def _frame(title, bins, x_of, y_of, plot_w, plot_h, ylabel, top):
    out = [f'<text x="{P_LEFT}" y="14" font-weight="bold">{html.escape(title)}</text>']
    for tick in (0, 0.25, 0.5, 0.75, 1):
        y = y_of(tick * top)
        out.append(f'<line x1="{P_LEFT}" x2="{P_LEFT + plot_w}" y1="{y:.1f}" y2="{y:.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{P_LEFT - 4}" y="{y + 4:.1f}" text-anchor="end">{tick * top:g}</text>')
    for i, name in enumerate(bins):
        out.append(f'<text x="{x_of(i):.1f}" y="{P_TOP + plot_h + 14}" '
                   f'text-anchor="middle">{html.escape(name)}</text>')
    out.append(f'<text x="{P_LEFT + plot_w / 2:.1f}" y="{PANEL_H - 6}" '
               f'text-anchor="middle">{html.escape(ylabel)}</text>')
    return out


def rate_panel(panel_id, title, bins, xlabel, series, style, what, marks=(), zoom=False):
    """One small multiple: series is [(name, [(k, n) per bin])], at most
    MAX_SERIES; each bin's rate k / n with its Wilson interval as a
    whisker, points of n < FEW hollow and unjoined, bins of n = 0 empty.
    marks are (x in bin units, label) drawn as dashed verticals. With zoom
    the axis ends at nice_top of the highest interval, not at 1."""
    assert len(series) <= MAX_SERIES, "a panel holds at most eight series"
    plot_w, plot_h = PANEL_W - P_LEFT - P_RIGHT, PANEL_H - P_TOP - P_BOTTOM
    step = plot_w / len(bins)
    # Series side by side within a bin, so that whiskers do not overlap.
    spread = min(step * 0.7, 6.0 * len(series))

    def x_of(i, k=None):
        centre = P_LEFT + step * (i + 0.5)
        if k is None or len(series) == 1:
            return centre
        return centre - spread / 2 + spread * k / (len(series) - 1)

    top = 1.0
    if zoom:
        highs = [wilson(k, n)[1] for _, counts in series for k, n in counts if n]
        top = nice_top(max(highs, default=1.0))

    def y_of(v):
        return P_TOP + plot_h * (1 - v / top)

    out = [f'<svg class="panel" id="{html.escape(panel_id)}" data-series-count="{len(series)}" '
           f'xmlns="http://www.w3.org/2000/svg" width="{PANEL_W}" height="{PANEL_H}" '
           f'font-family="sans-serif" font-size="11">']
    out += _frame(title, bins, x_of, y_of, plot_w, plot_h, xlabel, top)
    for at, label in marks:
        x = P_LEFT + step * at
        out.append(f'<line class="threshold" data-at="{at:.3f}" x1="{x:.1f}" x2="{x:.1f}" '
                   f'y1="{P_TOP - 6}" y2="{P_TOP + plot_h}" stroke="#777" stroke-dasharray="3 3"/>')
        out.append(f'<text x="{x:.1f}" y="{P_TOP - 8}" font-size="9" fill="#555" '
                   f'text-anchor="middle">{html.escape(label)}</text>')
    for k, (name, counts) in enumerate(series):
        colour, shape = style.of[name]
        out.append(f'<g class="series" data-series="{html.escape(name)}">')
        joined, points = [], []
        for i, (hits, n) in enumerate(counts):
            interval = wilson(hits, n)
            if interval is None:
                joined.append(None)
                continue
            rate, x = hits / n, x_of(i, k)
            joined.append((x, y_of(rate)) if n >= FEW else None)
            out.append(f'<line class="interval" x1="{x:.1f}" x2="{x:.1f}" '
                       f'y1="{y_of(interval[0]):.1f}" y2="{y_of(interval[1]):.1f}" '
                       f'stroke="{colour}" stroke-width="1.2" data-bin="{html.escape(bins[i])}"/>')
            attributes = (f' data-bin="{html.escape(bins[i])}" data-k="{hits}" data-n="{n}" '
                          f'data-rate="{rate:.4f}" data-low="{interval[0]:.4f}" '
                          f'data-high="{interval[1]:.4f}"')
            hover = (f"{name}, {bins[i]}: {hits} of {n} {what} ({rate:.3f}, "
                     f"95% {interval[0]:.3f}-{interval[1]:.3f})")
            points.append(marker(shape, x, y_of(rate), colour, n < FEW, attributes, hover))
        # Lines join neighbouring bins only, both of FEW or more.
        for a, b in zip(joined, joined[1:]):
            if a and b:
                out.append(f'<line class="join" x1="{a[0]:.1f}" y1="{a[1]:.1f}" x2="{b[0]:.1f}" '
                           f'y2="{b[1]:.1f}" stroke="{colour}" stroke-width="1.5" opacity="0.7"/>')
        out += points
        out.append("</g>")
    out.append("</svg>")
    return "\n".join(out)


LOSS_PARTS = [("flagged", "#009E73"), ("missed", "#E69F00"), ("lost", "#D55E00")]


def loss_bars(bars):
    """One horizontal bar per cell and pipeline: of the chimeras read, those
    its detector flagged, missed (unsure included) and those lost before
    it; the species lost beside it. bars: [(label, flagged, missed, lost,
    species_lost)]."""
    label_w, bar_w, row_h = 8 * max((len(b[0]) for b in bars), default=10) + 10, 360, 18
    height = 40 + row_h * len(bars)
    out = [f'<svg class="losses" xmlns="http://www.w3.org/2000/svg" width="{label_w + bar_w + 140}" '
           f'height="{height}" font-family="sans-serif" font-size="11">']
    for j, (name, colour) in enumerate(LOSS_PARTS):
        x = label_w + 110 * j
        out.append(f'<rect x="{x}" y="4" width="12" height="10" fill="{colour}"/>'
                   f'<text x="{x + 16}" y="13">{name}</text>')
    for r, (label, *parts, species_lost) in enumerate(bars):
        y, total, x = 24 + row_h * r, sum(parts), label_w
        out.append(f'<text x="{label_w - 6}" y="{y + 12}" text-anchor="end">{html.escape(label)}</text>')
        out.append(f'<g class="loss" data-cell="{html.escape(label)}" data-flagged="{parts[0]}" '
                   f'data-missed="{parts[1]}" data-lost="{parts[2]}" data-species-lost="{species_lost}">')
        for (name, colour), count in zip(LOSS_PARTS, parts):
            width = bar_w * count / total if total else 0
            out.append(f'<rect x="{x:.1f}" y="{y}" width="{width:.1f}" height="{row_h - 4}" '
                       f'fill="{colour}"><title>{html.escape(label)}: {count} of {total} '
                       f'chimeras read {name}</title></rect>')
            x += width
        out.append(f'<text x="{label_w + bar_w + 6}" y="{y + 12}">{total} read, '
                   f'{species_lost} species lost</text></g>')
    out.append("</svg>")
    return "\n".join(out)
