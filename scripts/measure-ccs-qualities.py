#!/usr/bin/env python3
"""Measures what the HiFi profile is fitted to, in a FASTQ file of real
full-length 16S CCS reads (r-bioc-dada2's extdata/samPB.fastq.gz):
per-read mean quality, share of bases at the top quality, expected errors
per read, the quantiles of the per-read share of bases below the top, the
histogram of qualities below the top, and how many of those lie in
homopolymer runs.

  scripts/measure-ccs-qualities.py samPB.fastq.gz
"""
import gzip
import statistics
import sys

TOP = 93
HOMOPOLYMER = 3  # a run of at least this many equal letters


def reads(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as lines:
        while True:
            head = lines.readline()
            if not head:
                return
            letters = lines.readline().strip()
            lines.readline()
            yield letters, [ord(c) - 33 for c in lines.readline().strip()]


def in_runs(letters):
    flags = [False] * len(letters)
    start = 0
    for i in range(1, len(letters) + 1):
        if i == len(letters) or letters[i] != letters[start]:
            if i - start >= HOMOPOLYMER:
                for k in range(start, i):
                    flags[k] = True
            start = i
    return flags


def main(path):
    means, low_shares, errors, lengths = [], [], [], []
    low_hist = {}
    bases = top = low_in_runs = all_in_runs = 0
    for letters, quals in reads(path):
        flags = in_runs(letters)
        lengths.append(len(quals))
        means.append(sum(quals) / len(quals))
        low = [q for q in quals if q < TOP]
        low_shares.append(len(low) / len(quals))
        errors.append(sum(10 ** (-q / 10) for q in quals))
        bases += len(quals)
        top += len(quals) - len(low)
        all_in_runs += sum(flags)
        for q, f in zip(quals, flags):
            if q < TOP:
                low_hist[q] = low_hist.get(q, 0) + 1
                low_in_runs += f
    n = len(means)
    print(f"reads {n}, length median {statistics.median(lengths)}, "
          f"min {min(lengths)}, max {max(lengths)}")
    print(f"mean quality {statistics.mean(means):.2f}, "
          f"bases at Q{TOP} {top / bases:.4f}, "
          f"median expected errors {statistics.median(errors):.4f}")
    ordered = sorted(means)
    print("per-read mean quality, quantiles 0, 2.5%, .. 100%:")
    print(" ".join(f"{ordered[min(n - 1, round(p / 40 * (n - 1)))]:.2f}"
                   for p in range(41)))
    shares = sorted(low_shares)
    quantiles = [shares[min(n - 1, round(p / 40 * (n - 1)))] for p in range(41)]
    print("per-read share below Q%d, quantiles 0, 2.5%%, .. 100%%:" % TOP)
    print(" ".join(f"{q:.4f}" for q in quantiles))
    low_total = sum(low_hist.values())
    first = min(low_hist)
    print(f"bases at each quality from Q{first} to Q{TOP - 1} "
          f"({low_total} bases below Q{TOP}):")
    print(", ".join(str(low_hist.get(q, 0)) for q in range(first, TOP)))
    print(f"bases in homopolymers of {HOMOPOLYMER}+: all {all_in_runs / bases:.4f}, "
          f"below Q{TOP} {low_in_runs / low_total:.4f}")


if __name__ == "__main__":
    main(sys.argv[1])
