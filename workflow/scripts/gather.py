#!/usr/bin/env python3
"""Gathers the grid's score files into one TSV.

    gather.py --root <outdir>/cells --out grid.tsv SCORE...

Each SCORE is <root>/seed<S>/div<L>-<H>/share<C>/depth<D>/<detector>/score.tsv
(the layout the workflow writes); every row of it becomes a row of grid.tsv,
with the cell's parameters and the detector in front of the score columns.
"""
import argparse
import os
import re
import sys

CELL = re.compile(r"^seed(\d+)/div([0-9.]+)-([0-9.]+)/share([0-9.]+)/depth(\d+)/"
                  r"([A-Za-z0-9_]+)/score\.tsv$")
KEYS = ["seed", "divlo", "divhi", "chimera_share", "depth", "detector"]


def cell_of(root, path):
    relative = os.path.relpath(path, root).replace(os.sep, "/")
    match = CELL.match(relative)
    if not match:
        sys.exit(f"gather.py: {path} is not <root>/seed*/div*-*/share*/depth*/<detector>/score.tsv")
    return list(match.groups())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("scores", nargs="+")
    args = parser.parse_args()

    header = None
    rows = []
    for path in args.scores:
        with open(path) as handle:
            lines = handle.read().splitlines()
        if not lines:
            sys.exit(f"gather.py: {path} is empty")
        if header is None:
            header = lines[0]
        elif lines[0] != header:
            sys.exit(f"gather.py: {path} has another header than {args.scores[0]}")
        prefix = "\t".join(cell_of(args.root, path))
        rows.extend(prefix + "\t" + line for line in lines[1:] if line)

    # Written whole under a temporary name so a failed run leaves no table.
    tmp = args.out + ".tmp"
    with open(tmp, "w") as out:
        out.write("\t".join(KEYS) + "\t" + header + "\n")
        out.writelines(row + "\n" for row in rows)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
