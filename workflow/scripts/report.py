#!/usr/bin/env python3
"""Draws the grid's figures into one HTML page (inline SVG, no network).

    report.py grid.tsv grid.html

Per chimera share, sensitivity and precision against the chimeras' top
identity bin, one line per detector (and per primer pair when the grid has
several, and per sequencing profile for the read pipelines). Counts are
summed over seeds, windows and depths before dividing, so a bin with few
chimeras weighs little; a bin with nothing to divide is left out of its
line.
"""
import csv
import html
import os
import sys
from collections import defaultdict

BINS = ["<80", "80-90", "90-95", "95-97", "97-99", ">=99"]
COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b",
           "#e377c2", "#17becf"]
WIDTH, HEIGHT = 540, 300
LEFT, RIGHT, TOP, BOTTOM = 50, 210, 20, 40


def pooled(rows):
    """(share, detector, bin) -> [tp, fp, fn] summed over the other columns;
    bin "all" is every record, species included."""
    counts = defaultdict(lambda: [0, 0, 0])
    for row in rows:
        if row["scope"] not in ("identity", "all"):
            continue
        sums = counts[(row["chimera_share"], row["series"], row["bin"])]
        for i, key in enumerate(("tp", "fp", "fn")):
            sums[i] += int(row[key])
    return counts


def name_series(rows):
    """Each row's line: its detector, then its primer pair when the grid has
    several, then its sequencing profile where it has one. A grid.tsv from
    before these columns has neither."""
    several = len({row.get("primers") for row in rows}) > 1
    for row in rows:
        name = row["detector"]
        if several:
            name += " " + row["primers"]
        if row.get("seq_profile", ".") != ".":
            name += " " + row["seq_profile"]
        row["series"] = name


def ratio(num, den):
    return num / den if den else None


def chart(title, detectors, values):
    """values[detector] is a list of (bin index, value or None)."""
    plot_w = WIDTH - LEFT - RIGHT
    plot_h = HEIGHT - TOP - BOTTOM

    def x(i):
        return LEFT + plot_w * (i + 0.5) / len(BINS)

    def y(v):
        return TOP + plot_h * (1 - v)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
           f'font-family="sans-serif" font-size="11">',
           f'<text x="{LEFT}" y="12" font-weight="bold">{html.escape(title)}</text>']
    for tick in (0, 0.25, 0.5, 0.75, 1):
        out.append(f'<line x1="{LEFT}" x2="{LEFT + plot_w}" y1="{y(tick):.1f}" '
                   f'y2="{y(tick):.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{LEFT - 5}" y="{y(tick) + 4:.1f}" text-anchor="end">{tick:g}</text>')
    for i, name in enumerate(BINS):
        out.append(f'<text x="{x(i):.1f}" y="{HEIGHT - BOTTOM + 15}" '
                   f'text-anchor="middle">{html.escape(name)}</text>')
    out.append(f'<text x="{LEFT + plot_w / 2:.1f}" y="{HEIGHT - 5}" '
               f'text-anchor="middle">top identity (%)</text>')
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
                       f'<title>{html.escape(detector)} {html.escape(BINS[i])}: {value:.4f}</title></circle>')
        ly = TOP + 14 * k + 6
        out.append(f'<line x1="{WIDTH - RIGHT + 10}" x2="{WIDTH - RIGHT + 25}" y1="{ly}" '
                   f'y2="{ly}" stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{WIDTH - RIGHT + 30}" y="{ly + 4}">{html.escape(detector)}</text>')
    out.append("</svg>")
    return "\n".join(out)


def table(share, detectors, counts):
    head = "".join(f"<th>{html.escape(b)}</th>" for b in BINS + ["all"])
    lines = [f"<table><tr><th>detector</th>{head}</tr>"]
    for detector in detectors:
        cells = []
        for name in BINS + ["all"]:
            tp, fp, fn = counts.get((share, detector, name), (0, 0, 0))
            sens = ratio(tp, tp + fn)
            prec = ratio(tp, tp + fp)
            text = "" if sens is None else f"{sens:.3f}"
            if prec is not None:
                text += f" / {prec:.3f}"
            cells.append(f"<td>{text}<br><small>{tp + fn} chimeras</small></td>")
        lines.append(f"<tr><td>{html.escape(detector)}</td>{''.join(cells)}</tr>")
    lines.append("</table>")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: report.py grid.tsv grid.html")
    with open(sys.argv[1], newline="") as handle:
        rows = list(csv.DictReader(handle, delimiter="\t"))
    name_series(rows)
    counts = pooled(rows)
    shares = sorted({row["chimera_share"] for row in rows}, key=float)
    detectors = list(dict.fromkeys(row["series"] for row in rows))
    cells = {(r.get("primers"), r["seed"], r["divlo"], r["divhi"], r["chimera_share"], r["depth"])
             for r in rows}

    parts = ["<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Benchmark grid</title>",
             "<style>body{font-family:sans-serif} table{border-collapse:collapse}"
             " td,th{border:1px solid #ccc;padding:3px 6px;text-align:right}</style></head><body>",
             "<h1>Benchmark grid</h1>",
             f"<p>{len(cells)} cells, {len(detectors)} detector lines, from {html.escape(sys.argv[1])}. "
             "Counts are summed over seeds, windows and depths per chimera share.</p>"]
    for share in shares:
        sens = {d: [] for d in detectors}
        prec = {d: [] for d in detectors}
        for detector in detectors:
            for i, name in enumerate(BINS):
                tp, fp, fn = counts.get((share, detector, name), (0, 0, 0))
                sens[detector].append((i, ratio(tp, tp + fn)))
                prec[detector].append((i, ratio(tp, tp + fp)))
        parts.append(f"<h2>Chimera share {html.escape(share)}</h2>")
        parts.append(chart(f"Sensitivity, share {share}", detectors, sens))
        parts.append(chart(f"Precision, share {share}", detectors, prec))
        parts.append("<p>Sensitivity / precision by bin. Only chimeras have a top-identity "
                     "bin, so a species flagged as a chimera (a false positive) shows in "
                     "the column all alone.</p>")
        parts.append(table(share, detectors, counts))
    parts.append("</body></html>")
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "w") as out:
        out.write("\n".join(parts) + "\n")
    os.replace(tmp, sys.argv[2])


if __name__ == "__main__":
    main()
