#!/usr/bin/env python3
"""Draws the grid's figures into one HTML page (inline SVG, no network).

    report.py grid.tsv grid.html

Per chimera share, sensitivity and precision against the chimeras' top
identity bin and sensitivity against their skew bin, one line per detector
(and per primer pair, hard preset, sample count and read_accepted when the
grid has several of one, and per sequencing profile for the read
pipelines); then tables of the species flagged by origin (reference, fake
model, variant) and of each sample's scores. Counts are summed over seeds,
windows and depths before dividing, so a bin with few chimeras weighs
little; a bin with nothing to divide is left out of its line.
"""
import csv
import html
import os
import sys
from collections import defaultdict

BINS = ["<80", "80-90", "90-95", "95-97", "97-99", ">=99"]
SKEW_BINS = ["<1", "1-2", "2-4", "4-8", "8-16", ">=16"]
ORIGINS = ["reference", "fake_model", "variant"]
# The axes that name a line when the grid has more than one value of them.
SERIES_AXES = ["primers", "hard", "samples", "read_accepted"]
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b",
           "#e377c2", "#17becf"]
WIDTH, HEIGHT = 540, 300
LEFT, RIGHT, TOP, BOTTOM = 50, 210, 20, 40


def pooled(rows):
    """(share, detector, scope, bin) -> [tp, fp, fn, tn] summed over the
    other columns; bin "all" is every record, species included."""
    counts = defaultdict(lambda: [0, 0, 0, 0])
    for row in rows:
        sums = counts[(row["chimera_share"], row["series"], row["scope"], row["bin"])]
        for i, key in enumerate(("tp", "fp", "fn", "tn")):
            sums[i] += int(row[key])
    return counts


def axis_label(axis, value):
    if axis == "samples":
        return f"{value} sample" + ("s" if value != "1" else "")
    if axis == "read_accepted":
        return "accepted read" if value == "true" else "accepted unread"
    return value


def name_series(rows):
    """Each row's line: its detector, then each axis of SERIES_AXES the grid
    has several values of, then its sequencing profile where it has one. A
    grid.tsv from before these columns has none of them."""
    several = [axis for axis in SERIES_AXES if len({row.get(axis) for row in rows}) > 1]
    for row in rows:
        name = row["detector"]
        for axis in several:
            name += " " + axis_label(axis, row[axis])
        if row.get("seq_profile", ".") != ".":
            name += " " + row["seq_profile"]
        row["series"] = name


def ratio(num, den):
    return num / den if den else None


def chart(title, bins, xlabel, detectors, values):
    """values[detector] is a list of (bin index, value or None)."""
    plot_w = WIDTH - LEFT - RIGHT
    # A grid of several axes has many lines with long names: the picture
    # grows to hold their legend (about 6 pixels a letter), the plot keeps
    # its size.
    plot_h = HEIGHT - TOP - BOTTOM
    height = max(HEIGHT, TOP + 14 * len(detectors) + 10)
    width = LEFT + plot_w + max(RIGHT, 40 + 6 * max((len(d) for d in detectors), default=0))

    def x(i):
        return LEFT + plot_w * (i + 0.5) / len(bins)

    def y(v):
        return TOP + plot_h * (1 - v)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="11">',
           f'<text x="{LEFT}" y="12" font-weight="bold">{html.escape(title)}</text>']
    for tick in (0, 0.25, 0.5, 0.75, 1):
        out.append(f'<line x1="{LEFT}" x2="{LEFT + plot_w}" y1="{y(tick):.1f}" '
                   f'y2="{y(tick):.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{LEFT - 5}" y="{y(tick) + 4:.1f}" text-anchor="end">{tick:g}</text>')
    for i, name in enumerate(bins):
        out.append(f'<text x="{x(i):.1f}" y="{HEIGHT - BOTTOM + 15}" '
                   f'text-anchor="middle">{html.escape(name)}</text>')
    out.append(f'<text x="{LEFT + plot_w / 2:.1f}" y="{HEIGHT - 5}" '
               f'text-anchor="middle">{html.escape(xlabel)}</text>')
    for k, detector in enumerate(detectors):
        colour = COLOURS[k % len(COLOURS)]
        # A missing bin breaks the line rather than bridging it.
        segment = []
        for i, value in values[detector] + [(None, None)]:
            if value is None:
                if len(segment) > 1:
                    points = " ".join(f"{px:.1f},{py:.1f}" for px, py in segment)
                    out.append(f'<polyline points="{points}" fill="none" '
                               f'stroke="{colour}" stroke-width="2"/>')
                segment = []
                continue
            segment.append((x(i), y(value)))
            out.append(f'<circle cx="{x(i):.1f}" cy="{y(value):.1f}" r="3" fill="{colour}">'
                       f'<title>{html.escape(detector)} {html.escape(bins[i])}: {value:.4f}</title></circle>')
        ly = TOP + 14 * k + 6
        out.append(f'<line x1="{LEFT + plot_w + 10}" x2="{LEFT + plot_w + 25}" y1="{ly}" '
                   f'y2="{ly}" stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{LEFT + plot_w + 30}" y="{ly + 4}">{html.escape(detector)}</text>')
    out.append("</svg>")
    return "\n".join(out)


def table(share, detectors, counts, scope, bins, with_all=True):
    """Sensitivity / precision per bin of one scope (and of all records)."""
    names = bins + (["all"] if with_all else [])
    head = "".join(f"<th>{html.escape(b)}</th>" for b in names)
    lines = [f"<table><tr><th>detector</th>{head}</tr>"]
    for detector in detectors:
        cells = []
        for name in names:
            key = (share, detector, "all" if name == "all" else scope, name)
            tp, fp, fn, _ = counts.get(key, (0, 0, 0, 0))
            sens = ratio(tp, tp + fn)
            prec = ratio(tp, tp + fp)
            text = "" if sens is None else f"{sens:.3f}"
            if prec is not None:
                text += f" / {prec:.3f}"
            cells.append(f"<td>{text}<br><small>{tp + fn} chimeras</small></td>")
        lines.append(f"<tr><td>{html.escape(detector)}</td>{''.join(cells)}</tr>")
    lines.append("</table>")
    return "\n".join(lines)


def species_table(share, detectors, counts):
    """Species flagged (false positives) over species read, per origin."""
    head = "".join(f"<th>{html.escape(o)}</th>" for o in ORIGINS)
    lines = [f"<table><tr><th>detector</th>{head}</tr>"]
    for detector in detectors:
        cells = []
        for origin in ORIGINS:
            _, fp, _, tn = counts.get((share, detector, "species", origin), (0, 0, 0, 0))
            cells.append(f"<td>{fp} / {fp + tn}</td>" if fp + tn else "<td></td>")
        lines.append(f"<tr><td>{html.escape(detector)}</td>{''.join(cells)}</tr>")
    lines.append("</table>")
    return "\n".join(lines)


def by_bin(share, detectors, counts, scope, bins, measure):
    """Per detector, (bin index, value or None) of one scope: measure 0 is
    sensitivity, 1 precision."""
    values = {}
    for detector in detectors:
        values[detector] = []
        for i, name in enumerate(bins):
            tp, fp, fn, _ = counts.get((share, detector, scope, name), (0, 0, 0, 0))
            values[detector].append((i, ratio(tp, tp + fn) if measure == 0 else ratio(tp, tp + fp)))
    return values


def share_section(share, detectors, counts, samples):
    parts = [f"<h2>Chimera share {html.escape(share)}</h2>"]
    parts.append(chart(f"Sensitivity, share {share}", BINS, "top identity (%)", detectors,
                       by_bin(share, detectors, counts, "identity", BINS, 0)))
    parts.append(chart(f"Precision, share {share}", BINS, "top identity (%)", detectors,
                       by_bin(share, detectors, counts, "identity", BINS, 1)))
    parts.append("<p>Sensitivity / precision by top-identity bin. Only chimeras have a "
                 "bin, so a species flagged as a chimera (a false positive) shows in "
                 "the column all alone.</p>")
    parts.append(table(share, detectors, counts, "identity", BINS))
    parts.append(chart(f"Sensitivity by skew, share {share}", SKEW_BINS,
                       "skew (least abundant parent's reads / chimera's)", detectors,
                       by_bin(share, detectors, counts, "skew", SKEW_BINS, 0)))
    parts.append("<p>Sensitivity / precision by skew bin: a de novo detector calls a "
                 "chimera only when its parents are enough more abundant, so its line "
                 "steps up at its threshold.</p>")
    parts.append(table(share, detectors, counts, "skew", SKEW_BINS, with_all=False))
    if any(key[0] == share and key[2] == "species" for key in counts):
        parts.append("<p>Species flagged as chimeras / species read, by origin: the "
                     "references, and the hard non-chimeras made from them.</p>")
        parts.append(species_table(share, detectors, counts))
    if samples:
        parts.append("<p>Sensitivity / precision by sample.</p>")
        parts.append(table(share, detectors, counts, "sample", samples, with_all=False))
    return parts


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: report.py grid.tsv grid.html")
    with open(sys.argv[1], newline="") as handle:
        rows = list(csv.DictReader(handle, delimiter="\t"))
    name_series(rows)
    counts = pooled(rows)
    shares = sorted({row["chimera_share"] for row in rows}, key=float)
    detectors = list(dict.fromkeys(row["series"] for row in rows))
    cells = {(r.get("primers"), r.get("hard"), r["seed"], r["divlo"], r["divhi"],
              r["chimera_share"], r["depth"], r.get("samples"), r.get("read_accepted"))
             for r in rows}

    parts = ["<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Benchmark grid</title>",
             "<style>body{font-family:sans-serif} table{border-collapse:collapse}"
             " td,th{border:1px solid #ccc;padding:3px 6px;text-align:right}</style></head><body>",
             "<h1>Benchmark grid</h1>",
             f"<p>{len(cells)} cells, {len(detectors)} detector lines, from {html.escape(sys.argv[1])}. "
             "Counts are summed over seeds, windows and depths per chimera share.</p>"]
    samples = list(dict.fromkeys(row["bin"] for row in rows if row["scope"] == "sample"))
    for share in shares:
        parts += share_section(share, detectors, counts, samples)
    parts.append("</body></html>")
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "w") as out:
        out.write("\n".join(parts) + "\n")
    os.replace(tmp, sys.argv[2])


if __name__ == "__main__":
    main()
