#!/usr/bin/env python3
"""Gathers the grid's score files into one TSV.

    gather.py --root <outdir>/cells --out grid.tsv SCORE...

Each SCORE is <root>/<primers>[-<hard>]/seed<S>/div<L>-<H>/share<C>/
depth<D>[-samples<N>][-readacc][-cycles<N>-<polymerase>]/[reads-<profile>/]
<detector>/score.tsv (the layout the workflow writes; the bracketed parts
only away from their defaults); every row of it becomes a row of grid.tsv,
with the cell's parameters (hard "none", samples 1, read_accepted "false"
and pcr_model "iterations" where the path has no part for them), the
sequencing profile ("." for a detector run on the error-free dereplicated
reads) and the detector in front of the score columns. A column that does
not apply to a cell holds ".": the cycles and polymerase of the iterations,
the window and share of the cycle engine (placeholders in its path). The read pipelines'
score tables have columns the others lack: grid.tsv has every column that
any table has, in the order first met, and "NA" where a table lacks one.
"""
import argparse
import os
import re
import sys

CELL = re.compile(r"^(?P<primers>[A-Za-z0-9]+)(?:-(?P<hard>[A-Za-z0-9]+))?/seed(?P<seed>\d+)/"
                  r"div(?P<divlo>[0-9.]+)-(?P<divhi>[0-9.]+)/share(?P<chimera_share>[0-9.]+)/"
                  r"depth(?P<depth>\d+)(?:-samples(?P<samples>\d+))?(?P<read_accepted>-readacc)?"
                  r"(?:-cycles(?P<pcr_cycles>\d+)-(?P<polymerase>[a-z0-9_]+))?/"
                  r"(?:reads-(?P<seq_profile>[A-Za-z0-9]+)/)?(?P<detector>[A-Za-z0-9_]+)/score\.tsv$")
KEYS = ["primers", "hard", "seed", "divlo", "divhi", "chimera_share", "depth", "samples",
        "read_accepted", "seq_profile", "detector", "pcr_model", "pcr_cycles", "polymerase"]
# A part the path leaves out is the axis at its default.
DEFAULTS = {"hard": "none", "samples": "1", "read_accepted": "false", "seq_profile": ".",
            "pcr_model": "iterations", "pcr_cycles": ".", "polymerase": "."}


def cell_of(root, path):
    relative = os.path.relpath(path, root).replace(os.sep, "/")
    match = CELL.match(relative)
    if not match:
        sys.exit(f"gather.py: {path} is not <root>/<primers>[-<hard>]/seed*/div*-*/share*/"
                 "depth*[-samples*][-readacc][-cycles*-*]/[reads-<profile>/]<detector>/score.tsv")
    values = match.groupdict()
    if values["read_accepted"]:
        values["read_accepted"] = "true"
    if values["pcr_cycles"]:
        values.update(pcr_model="cycles", divlo=".", divhi=".", chimera_share=".")
    return [values.get(key) or DEFAULTS[key] for key in KEYS]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("scores", nargs="+")
    args = parser.parse_args()

    columns = []
    rows = []  # (cell values, {column: value})
    for path in args.scores:
        with open(path) as handle:
            lines = handle.read().splitlines()
        if not lines:
            sys.exit(f"gather.py: {path} is empty")
        header = lines[0].split("\t")
        columns.extend(name for name in header if name not in columns)
        cell = cell_of(args.root, path)
        for line in lines[1:]:
            if not line:
                continue
            values = line.split("\t")
            if len(values) != len(header):
                sys.exit(f"gather.py: {path} has a row of {len(values)} columns "
                         f"under a header of {len(header)}")
            rows.append((cell, dict(zip(header, values))))

    # Written whole under a temporary name so a failed run leaves no table.
    tmp = args.out + ".tmp"
    with open(tmp, "w") as out:
        out.write("\t".join(KEYS + columns) + "\n")
        for cell, values in rows:
            out.write("\t".join(cell + [values.get(name, "NA") for name in columns]) + "\n")
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
