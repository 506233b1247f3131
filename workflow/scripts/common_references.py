#!/usr/bin/env python3
"""Keeps the references every primer pair amplifies, so that a grid's
primer pairs compare detectors on the same species.

    common_references.py --mivra BIN --reference refs.fa --out common.fa
                         --work DIR PAIR...

For each PAIR, `mivra --prepare --primers PAIR --mapout` cuts the references
(into DIR); a reference is kept when its fate is `amplified` in every map:
not dropped for a missing primer site or a product out of the window, and
not a duplicate of another reference's amplicon. The kept records are
written as they are in the reference file (plain or gzip), in its order.
"""
import argparse
import csv
import gzip
import os
import subprocess
import sys


def amplified(mivra, reference, pair, work):
    species = os.path.join(work, f"{pair}.fa")
    mapout = os.path.join(work, f"{pair}-map.tsv")
    subprocess.run([mivra, "--prepare", reference, "--output", species,
                    "--mapout", mapout, "--primers", pair, "--quiet"], check=True)
    with open(mapout, newline="") as handle:
        return {label_key(row["label"]) for row in csv.DictReader(handle, delimiter="\t")
                if row["fate"] == "amplified"}


def label_key(label):
    """The map writes a label's tabs as spaces."""
    return label.replace("\t", " ").strip()


def records(path):
    """(label, lines) of each FASTA record, the lines as they are."""
    with open(path, "rb") as probe:
        gzipped = probe.read(2) == b"\x1f\x8b"
    opener = gzip.open if gzipped else open
    label, lines = None, []
    with opener(path, "rt") as handle:
        for line in handle:
            if line.startswith(">"):
                if label is not None:
                    yield label, lines
                label, lines = line[1:].rstrip("\r\n"), [line]
            elif label is not None:
                lines.append(line)
    if label is not None:
        yield label, lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mivra", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("pairs", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    keep = None
    for pair in args.pairs:
        labels = amplified(args.mivra, args.reference, pair, args.work)
        keep = labels if keep is None else keep & labels
    kept = 0
    tmp = args.out + ".tmp"
    with open(tmp, "w") as out:
        for label, lines in records(args.reference):
            if label_key(label) in keep:
                out.writelines(lines)
                kept += 1
    if kept == 0:
        os.remove(tmp)
        sys.exit(f"common_references.py: no reference of {args.reference} is "
                 f"amplified by every pair of {', '.join(args.pairs)}")
    os.replace(tmp, args.out)
    print(f"{kept} references amplified by {', '.join(args.pairs)}")


if __name__ == "__main__":
    main()
