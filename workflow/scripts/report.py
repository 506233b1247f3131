#!/usr/bin/env python3
"""Draws the grid's figures into one HTML page (inline SVG, no network,
no script).

    report.py grid.tsv grid.html

Small multiples: one panel per data condition the grid varies (primer
pair, hard preset, sample count, read_accepted, chimera share, PCR: the
iterations or the cycle engine's cycles and polymerase), the
detectors its series, each with the same colour and marker on every panel
(a read pipeline is one series per sequencing profile). Panels of
sensitivity by top-identity bin, by skew bin (the detectors' thresholds
marked) and, where the scores have them, by the chimeras' model; the
species flagged per origin; and a bar per cell of what each read pipeline
lost before its detector. Every rate has its Wilson 95% interval; a bin of
fewer than 10 is hollow and joined to nothing; an empty bin is left empty.
Counts are summed over seeds, windows and depths before dividing. A table
with the same figures follows each group of panels.
"""
import csv
import html
import math
import os
import sys
from collections import defaultdict

import report_svg

BINS = ["<80", "80-90", "90-95", "95-97", "97-99", ">=99"]
SKEW_BINS = ["<1", "1-2", "2-4", "4-8", "8-16", ">=16"]
ORIGINS = ["reference", "fake_model", "variant"]
MODEL_BINS = ["exact", "one_off", "none"]
# The axes that make a panel of their own when the grid has several values.
PANEL_AXES = ["primers", "hard", "samples", "read_accepted", "chimera_share", "pcr"]
# The axes a cell has beyond its panel's: a loss bar is one cell.
CELL_AXES = ["seed", "divlo", "divhi", "depth"]
# Where de novo detectors draw the line on skew: vsearch --abskew of
# --uchime2_denovo (2, DADA2 pooled's minFoldParentOverAbundance too) and
# --uchime3_denovo (16), and DADA2 consensus's fold, 1.5.
SKEW_MARKS = [(1.5, "1.5"), (2.0, "2"), (16.0, "16")]
COUNTS = ["tp", "fp", "fn", "tn", "unsure"]
LOSSES = ["lost_chimeras", "lost_species"]


def axis_label(axis, value):
    if value == ".":
        return ""  # an axis that means nothing to the cell, as a tube's share
    if axis == "samples":
        return f"{value} sample" + ("s" if value != "1" else "")
    if axis == "read_accepted":
        return "accepted read" if value == "true" else "accepted unread"
    if axis == "chimera_share":
        return f"share {value}"
    if axis == "hard":
        return "no hard" if value == "none" else value
    if axis == "primers":
        return "whole genes" if value == "none" else value
    if axis == "pcr" and value != "iterations":
        cycles, polymerase = value.split(":")[1:]
        return f"{cycles} cycles {polymerase}"
    return value


def pcr_condition(row):
    """The PCR of a row as one panel value: "iterations" (also a grid.tsv
    of before the cycle engine) or "cycles:<N>:<polymerase>"."""
    if row.get("pcr_model", "iterations") == "iterations":
        return "iterations"
    return f"cycles:{row['pcr_cycles']}:{row['polymerase']}"


def series_name(row):
    """A detector, and for a read pipeline the profile of its reads."""
    profile = row.get("seq_profile", ".")
    return row["detector"] + ("" if profile in (".", "") else " " + profile)


class Grid:
    """grid.tsv pooled by panel, series, scope and bin."""

    def __init__(self, rows):
        self.rows = rows
        self.counts = defaultdict(lambda: defaultdict(int))
        for row in rows:
            row["pcr"] = pcr_condition(row)
        self.panel_axes = [a for a in PANEL_AXES if len({r.get(a) for r in rows}) > 1]
        for row in rows:
            row["series"] = series_name(row)
            row["panel"] = self.panel_of(row)
            sums = self.counts[(row["panel"], row["series"], row["scope"], row["bin"])]
            for name in COUNTS:
                sums[name] += int(row[name])
        # Dereplicated detectors first, then the read pipelines.
        names = list(dict.fromkeys(r["series"] for r in rows))
        self.series = ([n for n in names if " " not in n] + [n for n in names if " " in n])
        self.panels = sorted({r["panel"] for r in rows}, key=panel_order)
        self.style = report_svg.Style(self.series)
        self.present = {key[:3] for key in self.counts}

    def panel_of(self, row):
        return tuple((a, row.get(a, "")) for a in self.panel_axes)

    def has_scope(self, scope):
        return any(r["scope"] == scope for r in self.rows)

    def bins_of(self, scope, known):
        seen = list(dict.fromkeys(r["bin"] for r in self.rows if r["scope"] == scope))
        return [b for b in known if b in seen] + [b for b in seen if b not in known] \
            if known else seen

    def hits(self, panel, series, scope, bin_name, measure):
        """(k, n) of one bin: sensitivity tp of tp + fn, or false positives
        fp of fp + tn."""
        c = self.counts.get((panel, series, scope, bin_name), {})
        if measure == "sensitivity":
            return c.get("tp", 0), c.get("tp", 0) + c.get("fn", 0)
        return c.get("fp", 0), c.get("fp", 0) + c.get("tn", 0)

    def in_panel(self, panel, scope):
        return [s for s in self.series if (panel, s, scope) in self.present]


def panel_order(panel):
    def key(value):
        try:
            return (0, float(value), "")
        except ValueError:
            return (1, 0.0, value)
    return [key(v) for _, v in panel]


def panel_title(panel):
    return ", ".join(filter(None, (axis_label(a, v) for a, v in panel))) or "all cells"


def chunks(names):
    """At most eight series a panel: more make a second panel of the same
    condition."""
    size = report_svg.MAX_SERIES
    return [names[i:i + size] for i in range(0, len(names), size)] or [[]]


def skew_marks(bins):
    """Each threshold's place on the skew axis: bins are ranges on a log
    scale, so 1.5 sits 0.58 of the way through 1-2."""
    marks = []
    for value, label in SKEW_MARKS:
        for i, name in enumerate(bins):
            low, _, high = name.partition("-")
            if high and float(low) <= value < float(high):
                at = i + math.log(value / float(low)) / math.log(float(high) / float(low))
                marks.append((at, label))
            elif name.startswith(">=") and value == float(name[2:]):
                marks.append((i, label))
    return marks


def rate_section(grid, heading, scope, bins, xlabel, measure, note, marks=()):
    what = "chimeras found" if measure == "sensitivity" else "species flagged"
    parts = [f"<h2>{html.escape(heading)}</h2>", f"<p>{note}</p>", '<div class="panels">']
    for p, panel in enumerate(grid.panels):
        names = grid.in_panel(panel, scope)
        for c, part in enumerate(chunks(names)):
            if not part:
                continue
            series = [(s, [grid.hits(panel, s, scope, b, measure) for b in bins]) for s in part]
            title = panel_title(panel) + (f" ({c + 1})" if len(names) > report_svg.MAX_SERIES else "")
            parts.append(report_svg.rate_panel(f"{scope}-{p}-{c}", title, bins, xlabel,
                                               series, grid.style, what, marks,
                                               zoom=measure != "sensitivity"))
    parts.append("</div>")
    parts.append(rate_table(grid, scope, bins, measure))
    return parts


def cell_text(k, n):
    interval = report_svg.wilson(k, n)
    if interval is None:
        return "<td></td>"
    return (f'<td class="rate" data-k="{k}" data-n="{n}">{k / n:.3f}<br><small>{k} / {n}, '
            f'95% {interval[0]:.3f}-{interval[1]:.3f}</small></td>')


def rate_table(grid, scope, bins, measure):
    head = "".join(f"<th>{html.escape(b)}</th>" for b in bins)
    lines = [f'<table class="rates" data-scope="{scope}"><tr><th>panel</th><th>series</th>{head}</tr>']
    for panel in grid.panels:
        for series in grid.in_panel(panel, scope):
            cells = "".join(cell_text(*grid.hits(panel, series, scope, b, measure)) for b in bins)
            lines.append(f"<tr><td>{html.escape(panel_title(panel))}</td>"
                         f"<td>{html.escape(series)}</td>{cells}</tr>")
    lines.append("</table>")
    return "\n".join(lines)


def all_table(grid):
    """The all line: every record, chimeras and species."""
    lines = ['<table class="all"><tr><th>panel</th><th>series</th><th>tp</th><th>fn</th>'
             '<th>unsure</th><th>fp</th><th>tn</th><th>sensitivity</th><th>precision</th></tr>']
    for panel in grid.panels:
        for series in grid.in_panel(panel, "all"):
            c = grid.counts[(panel, series, "all", "all")]
            sens = cell_text(c["tp"], c["tp"] + c["fn"])
            prec = cell_text(c["tp"], c["tp"] + c["fp"])
            lines.append(f"<tr><td>{html.escape(panel_title(panel))}</td><td>{html.escape(series)}</td>"
                         + "".join(f"<td>{c[n]}</td>" for n in ("tp", "fn", "unsure", "fp", "tn"))
                         + sens + prec + "</tr>")
    lines.append("</table>")
    return "\n".join(lines)


def cell_label(row, grid):
    words = [w for w in (axis_label(a, v) for a, v in row["panel"]) if w]
    words += [f"seed {row['seed']}"]
    if row["divlo"] != ".":
        words += [f"{row['divlo']}-{row['divhi']}%"]
    if len({r["depth"] for r in grid.rows}) > 1:
        words.append(f"depth {row['depth']}")
    return ", ".join(words + [row["series"]])


def loss_section(grid):
    """A bar per cell and read pipeline, from its all line (lost counts)
    and its identity lines (the chimeras called unsure)."""
    unsure = defaultdict(int)
    for row in grid.rows:
        if row["scope"] == "identity":
            unsure[cell_key(row)] += int(row["unsure"])
    bars = []
    for row in grid.rows:
        if row["scope"] != "all" or row.get("lost_chimeras", "NA") in ("NA", ""):
            continue
        tp, fn = int(row["tp"]), int(row["fn"]) + unsure[cell_key(row)]
        bars.append((cell_label(row, grid), tp, fn, int(row["lost_chimeras"]),
                     int(row["lost_species"])))
    if not bars:
        return []
    return ["<h2>What the read pipelines lost</h2>",
            "<p>Per cell, the chimeras read: flagged by the pipeline's detector, "
            "missed by it (unsure included), or lost before it (filtered, folded "
            "into a neighbour by denoising); and the species lost on the way.</p>",
            report_svg.loss_bars(bars)]


def cell_key(row):
    return tuple(row.get(a) for a in PANEL_AXES + CELL_AXES) + (row["series"],)


def sections(grid):
    parts = ['<h2>Series</h2><p>The same detector has the same colour and marker on '
             'every panel. A hollow point stands for fewer than 10 chimeras (or '
             'species) and is joined to nothing; whiskers are Wilson 95% intervals.</p>',
             report_svg.legend(grid.style, grid.series)]
    identity_bins = grid.bins_of("identity", BINS)
    parts += rate_section(grid, "Sensitivity by top identity", "identity", identity_bins,
                          "top identity (%)", "sensitivity",
                          "Chimeras found over chimeras of the bin, by the chimera's identity "
                          "to its closest species.")
    skew_bins = grid.bins_of("skew", SKEW_BINS)
    if skew_bins:
        parts += rate_section(grid, "Sensitivity by skew", "skew", skew_bins,
                              "skew (rarer parent / chimera)", "sensitivity",
                              "A de novo detector flags a chimera only when its parents are "
                              "enough more abundant. Marked where a line should step up: "
                              "1.5, DADA2 consensus's minFoldParentOverAbundance; 2, "
                              "--abskew of --uchime2_denovo and DADA2 pooled's fold; 16, "
                              "--abskew of --uchime3_denovo.",
                              skew_marks(skew_bins))
    if grid.has_scope("model"):
        parts += rate_section(grid, "Sensitivity on findable chimeras", "model",
                              grid.bins_of("model", MODEL_BINS), "model of the chimera",
                              "sensitivity",
                              "Chimeras whose parents were read abundant enough to rebuild "
                              "them exactly (exact), within one difference (one_off), or not "
                              "at all (none): a de novo detector can only find the first.")
    if grid.has_scope("species"):
        parts += rate_section(grid, "False positives by origin", "species",
                              grid.bins_of("species", ORIGINS), "origin of the species",
                              "false positives",
                              "Species flagged as chimeras over species read, by where they "
                              "came from: the references, and the hard non-chimeras made from "
                              "them (fake models, variants). The axis ends just above the "
                              "highest interval of each panel, as false positives are rare.")
    parts += loss_section(grid)
    parts += ["<h2>Every record</h2>", all_table(grid)]
    samples = grid.bins_of("sample", [])
    if samples:
        parts += ["<h2>By sample</h2>", rate_table(grid, "sample", samples, "sensitivity")]
    return parts


STYLE = ("body{font-family:sans-serif;max-width:1300px} .panels{display:flex;flex-wrap:wrap;gap:6px}"
         " table{border-collapse:collapse;margin:8px 0} td,th{border:1px solid #ccc;"
         "padding:2px 5px;text-align:right;vertical-align:top} small{color:#555}")


def page(grid, source):
    cells = {tuple(r.get(a) for a in PANEL_AXES + CELL_AXES) for r in grid.rows}
    head = ['<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">'
            f"<title>Benchmark grid</title><style>{STYLE}</style></head><body>",
            "<h1>Benchmark grid</h1>",
            f"<p>{len(cells)} cells, {len(grid.series)} series, from {html.escape(source)}. "
            "Counts are summed over seeds, windows and depths within a panel.</p>"]
    return "\n".join(head + sections(grid) + ["</body></html>"]) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: report.py grid.tsv grid.html")
    try:
        with open(sys.argv[1], newline="") as handle:
            rows = list(csv.DictReader(handle, delimiter="\t"))
        missing = [c for c in ["detector", "scope", "bin"] + COUNTS + CELL_AXES
                   if rows and c not in rows[0]]
        if not rows or missing:
            raise ValueError("no rows" if not rows else "no column " + ", ".join(missing))
        text = page(Grid(rows), sys.argv[1])
    except (OSError, ValueError) as error:
        sys.exit(f"report.py: {sys.argv[1]}: {getattr(error, 'strerror', None) or error}")
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "w") as out:
        out.write(text)
    os.replace(tmp, sys.argv[2])


if __name__ == "__main__":
    main()
