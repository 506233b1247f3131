#!/usr/bin/env python3
"""Figures of cycle-engine runs, from their truth tables (--truthout with
--depth) and read truths (--readtruth).

  pcr_figures.py truth T.tsv          chimeric share of reads and of distinct
                                      sequences read, segments, skew
  pcr_figures.py errors RT.tsv LEN    PCR point errors per base of the reads
  pcr_figures.py parents T.tsv PAIRS  identity of chimeras' parent pairs
                                      (weighted by reads) against species
                                      pairs drawn by abundance; PAIRS is
                                      vsearch --allpairs_global --userout
                                      with query+target+id
  pcr_figures.py fit X,Y X,Y ...      least-squares line and R^2
"""
import sys


def rows_of(path):
    with open(path) as f:
        header = f.readline().rstrip('\n').split('\t')
        return [dict(zip(header, line.rstrip('\n').split('\t'))) for line in f]


def reads_of(row):
    return int(row['reads']) if row['reads'] not in ('NA', '') else 0


def truth(path):
    rows = rows_of(path)
    read = [r for r in rows if reads_of(r) > 0]
    total = sum(reads_of(r) for r in read)
    chim = [r for r in read if r['kind'] == 'chimera']
    skews = [float(r['skew']) for r in chim if r['skew'] not in ('NA', '')]
    return {
        'reads': total,
        'chimeric_read_pct': 100.0 * sum(reads_of(r) for r in chim) / total,
        'distinct_read': len(read),
        'chimeric_distinct_pct': 100.0 * len(chim) / len(read),
        'chimeras_read': len(chim),
        'more_than_two_segments_pct':
            100.0 * sum(int(r['segments']) > 2 for r in chim) / max(1, len(chim)),
        'skew_above_2_pct': 100.0 * sum(s > 2 for s in skews) / max(1, len(skews)),
    }


def errors(path, length):
    subs = reads = 0
    with open(path) as f:
        header = f.readline().rstrip('\n').split('\t')
        column = header.index('pcr_subs')
        for line in f:
            subs += int(line.split('\t')[column])
            reads += 1
    return {'reads': reads, 'pcr_subs': subs,
            'errors_per_base': subs / (reads * float(length))}


def species_name(label):
    return label.split('/')[0].split(';')[0]


def parents(path, pairs_path):
    identity = {}
    with open(pairs_path) as f:
        for line in f:
            a, b, pct = line.rstrip('\n').split('\t')
            a, b = species_name(a), species_name(b)
            identity[(a, b)] = identity[(b, a)] = float(pct)
    rows = rows_of(path)
    abundance = {r['label'].split('/')[0]: float(r['sim_abundance'])
                 for r in rows if r['kind'] == 'species'}
    weight = total = 0.0
    for r in rows:
        if r['kind'] != 'chimera' or reads_of(r) == 0:
            continue
        p = r['parents'].split(',')
        if len(p) < 2 or (p[0], p[1]) not in identity:
            continue
        weight += reads_of(r) * identity[(p[0], p[1])]
        total += reads_of(r)
    names = sorted(abundance)
    drawn = norm = 0.0
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            if (a, b) in identity:
                w = abundance[a] * abundance[b]
                drawn += w * identity[(a, b)]
                norm += w
    return {'chimera_parent_identity': weight / total,
            'abundance_pair_identity': drawn / norm}


def fit(points):
    xs = [float(p.split(',')[0]) for p in points]
    ys = [float(p.split(',')[1]) for p in points]
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx
    ss_res = sum((y - (my + slope * (x - mx))) ** 2 for x, y in zip(xs, ys))
    ss_tot = sum((y - my) ** 2 for y in ys)
    return {'slope': slope, 'r2': 1.0 - ss_res / ss_tot}


def show(result):
    for key, value in result.items():
        print(f'{key}\t{value:.4g}' if isinstance(value, float) else f'{key}\t{value}')


if __name__ == '__main__':
    what, args = sys.argv[1], sys.argv[2:]
    if what == 'truth':
        show(truth(args[0]))
    elif what == 'errors':
        show(errors(args[0], args[1]))
    elif what == 'parents':
        show(parents(args[0], args[1]))
    elif what == 'fit':
        show(fit(args))
    else:
        sys.exit(__doc__)
