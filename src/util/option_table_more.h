// Options of the benchmark tools built around the simulation, in the same
// macro form as option_table.h. They are listed by --logopts only when
// given, so that a run without them logs exactly what it always has.
// No include guard: it is meant to be expanded more than once.

MIVRA_STR(prepare, "", "Turn any nucleotide FASTA (plain or gzip) into species input; needs --output.")
MIVRA_UINT(sample, 0u, "With --prepare: keep N references chosen at random (seeded by --randseed).")
MIVRA_STR(abmodel, "uniform", "With --prepare: abundance model uniform, powerlaw, exponential, lognormal or file.")
MIVRA_FLOAT(abparam, 0.0, "With --prepare: the abundance model's parameter (exponent, rate or sigma).")
MIVRA_STR(abfile, "", "With --abmodel file: TSV of first label word and abundance.")
MIVRA_STR(primers, "", "With --prepare: cut each reference to its amplicon: V4 (515F/806R), V3V4 (341F/805R), V4V5 (515F/926R), full (27F/1492R), or FWD,REV (IUPAC, 5' to 3'); sources in docs/amplicons.md.")
MIVRA_UINT(primer_maxdiffs, 0u, "With --primers: substitutions allowed per primer site, none in its last 3 bases (default 0, at most 5).")
MIVRA_FLAG(trim_primers, "-", "With --primers: write only the region between the primers (default: keep them, as reads start).")
MIVRA_UINT(amplicon_minlen, 0u, "With --primers: shortest product kept, primers included (default per pair; custom 50).")
MIVRA_UINT(amplicon_maxlen, 0u, "With --primers: longest product kept, primers included (default per pair; custom 2000).")
MIVRA_STR(mapout, "", "With --prepare: TSV mapping each species to its original label.")
MIVRA_STR(truthout, "", "TSV describing every record written to --output and --accout.")
MIVRA_UINT(depth, 0u, "Draw N reads from the final community in proportion to abundance.")
MIVRA_STR(derepout, "", "With --depth: FASTA of the distinct sequences read, labelled ;size=<reads>.")
MIVRA_FLOAT(chimera_share, 0.0, "With --depth: expected share of reads from chimeras, in [0, 1).")
MIVRA_STR(score, "", "Score a detector's calls (uchimeout table or FASTA) against --truth.")
MIVRA_STR(truth, "", "With --score: the --truthout table of the simulation.")
MIVRA_STR(score_as, "", "With --score on a FASTA: kept (non-chimeras) or flagged (chimeras).")
MIVRA_STR(scoreout, "", "With --score: write the score table as TSV.")
MIVRA_UINT(threads, 0u, "Worker threads that align candidates (0: one per core; at most the cores available). Output is identical for every count.")
MIVRA_STR(report, "", "Write an HTML report of the run (simulation or --score): figures as inline SVG, no script.")
