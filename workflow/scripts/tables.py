#!/usr/bin/env python3
"""Pools a grid.tsv over its seeds, windows, shares and depths and prints
Markdown tables: the detectors on the dereplicated reads by primer pair, and
the read pipelines by primer pair and sequencing profile (a cycle engine's
tube named beside its primer pair).

    tables.py grid.tsv [--bins | --scope identity|skew|species|sample
                        [--pool AXIS,...] [--where AXIS=VALUE ...]]

Counts are summed over the pooled cells before dividing. With --bins, each
detector's sensitivity by top-identity bin, with the chimeras in the bin.
With --scope, one row per detector and value of each axis the grid varies
(hard, samples, read_accepted, the PCR; pooled over the others and over
those named by --pool; only the rows --where keeps) and one column per bin of the
scope: sensitivity (chimeras in the bin; ? unsure calls), or for species
the species flagged over those read, per origin.
"""
import argparse
import csv
from collections import defaultdict

BINS = ["<80", "80-90", "90-95", "95-97", "97-99", ">=99"]
PIPELINE = ["inexact", "spurious_flagged", "spurious_kept", "lost_chimeras",
            "lost_species"]


def ratio(num, den):
    return f"{num / den:.3f}" if den else ""


def primers_and_pcr(row):
    """The primer pair, and a cycle engine's tube beside it: the iterations
    and a tube are never pooled together."""
    primers = row.get("primers", "none")
    if row.get("pcr_model", "iterations") == "iterations":
        return primers
    return f"{primers}, {row['pcr_cycles']} cycles {row['polymerase']}"


def pooled(rows, scope, bin_name):
    sums = defaultdict(lambda: defaultdict(int))
    for row in rows:
        if row["scope"] != scope or row["bin"] != bin_name:
            continue
        key = (row["detector"], primers_and_pcr(row), row.get("seq_profile", "."))
        for name in ["tp", "fp", "fn", "tn", "unsure"] + PIPELINE:
            value = row.get(name, "NA")
            if value != "NA":
                sums[key][name] += int(value)
    return sums


def detector_table(sums):
    print("| detector | primers | tp + fn | tp | fn | unsure | fp | sensitivity | precision |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
    for (detector, primers, profile), c in sums.items():
        if profile != ".":
            continue
        chimeras = c["tp"] + c["fn"]
        print(f"| {detector} | {primers} | {chimeras} | {c['tp']} | {c['fn']} | {c['unsure']} "
              f"| {c['fp']} | {ratio(c['tp'], chimeras)} | {ratio(c['tp'], c['tp'] + c['fp'])} |")


def pipeline_table(sums, unsure_chimeras):
    print("| pipeline | primers | profile | chimeras read | reached | lost | tp | fn | fp "
          "| species lost | inexact | spurious (flagged/kept) | detector sens. | detector prec. "
          "| pipeline sens. | pipeline prec. |")
    print("|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|")
    for key, c in sums.items():
        detector, primers, profile = key
        if profile == ".":
            continue
        unsure = unsure_chimeras[key]
        reached = c["tp"] + c["fn"] + unsure
        read = reached + c["lost_chimeras"]
        removed = c["tp"] + c["lost_chimeras"]
        print(f"| {detector} | {primers} | {profile} | {read} | {reached} | {c['lost_chimeras']} "
              f"| {c['tp']} | {c['fn']} | {c['fp']} | {c['lost_species']} | {c['inexact']} "
              f"| {c['spurious_flagged']}/{c['spurious_kept']} "
              f"| {ratio(c['tp'], c['tp'] + c['fn'])} | {ratio(c['tp'], c['tp'] + c['fp'])} "
              f"| {ratio(removed, read)} "
              f"| {ratio(removed, c['tp'] + c['fp'] + c['lost_chimeras'] + c['lost_species'])} |")


def bins_table(rows):
    per_bin = {name: pooled(rows, "identity", name) for name in BINS}
    keys = list(pooled(rows, "all", "all").keys())
    print("| detector | primers | profile | " + " | ".join(BINS) + " |")
    print("|---|---|---|" + "---|" * len(BINS))
    for key in keys:
        cells = []
        for name in BINS:
            c = per_bin[name].get(key)
            chimeras = (c["tp"] + c["fn"]) if c else 0
            cells.append(f"{ratio(c['tp'], chimeras)} ({chimeras})" if chimeras else "")
        print(f"| {key[0]} | {key[1]} | {key[2]} | " + " | ".join(cells) + " |")


AXES = ["primers", "hard", "samples", "read_accepted", "pcr_model", "pcr_cycles", "polymerase",
        "seq_profile"]


def scope_table(rows, scope, pool):
    axes = [a for a in AXES if a not in pool and len({row.get(a, ".") for row in rows}) > 1]
    bins = list(dict.fromkeys(row["bin"] for row in rows if row["scope"] == scope))
    sums = defaultdict(lambda: defaultdict(int))
    for row in rows:
        if row["scope"] != scope:
            continue
        key = (row["detector"],) + tuple(row[a] for a in axes)
        for name in ("tp", "fp", "fn", "tn", "unsure"):
            sums[(key, row["bin"])][name] += int(row[name])
    print("| detector | " + " | ".join(axes + bins) + " |")
    print("|---|" + "---|" * len(axes) + "---:|" * len(bins))
    for key in dict.fromkeys(k for k, _ in sums):
        cells = []
        for name in bins:
            c = sums.get((key, name))
            if scope == "species":
                read = (c["fp"] + c["tn"]) if c else 0
                cells.append(f"{c['fp']} / {read}" if read else "")
                continue
            chimeras = (c["tp"] + c["fn"]) if c else 0
            text = f"{ratio(c['tp'], chimeras)} ({chimeras}" if chimeras else ""
            if chimeras and c["unsure"]:
                text += f", {c['unsure']} ?"
            cells.append(text + ")" if chimeras else "")
        print("| " + " | ".join(list(key) + cells) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("grid")
    parser.add_argument("--bins", action="store_true")
    parser.add_argument("--scope")
    parser.add_argument("--pool", default="")
    parser.add_argument("--where", action="append", default=[])
    args = parser.parse_args()
    with open(args.grid, newline="") as handle:
        rows = list(csv.DictReader(handle, delimiter="\t"))
    for condition in args.where:
        axis, _, value = condition.partition("=")
        rows = [row for row in rows if row.get(axis) == value]
    if args.scope:
        scope_table(rows, args.scope, args.pool.split(","))
        return
    sums = pooled(rows, "all", "all")
    # The unsure calls of the identity bins are all chimeras'.
    unsure_chimeras = defaultdict(int)
    for name in BINS:
        for key, c in pooled(rows, "identity", name).items():
            unsure_chimeras[key] += c["unsure"]
    if args.bins:
        bins_table(rows)
        return
    detector_table(sums)
    print()
    pipeline_table(sums, unsure_chimeras)


if __name__ == "__main__":
    main()
