// Options of the benchmark tools built around the simulation, in the same
// macro form as option_table.h. They are listed by --logopts only when
// given, so that a run without them logs exactly what it always has.
// No include guard: it is meant to be expanded more than once.

MIVRA_STR(prepare, "", "Turn any nucleotide FASTA (plain or gzip) into species input; needs --output.")
MIVRA_UINT(sample, 0u, "With --prepare: keep N references chosen at random (seeded by --randseed).")
MIVRA_STR(abmodel, "uniform", "With --prepare: abundance model uniform, powerlaw, exponential, lognormal or file.")
MIVRA_FLOAT(abparam, 0.0, "With --prepare: the abundance model's parameter (exponent, rate or sigma).")
MIVRA_STR(abfile, "", "With --abmodel file: TSV of first label word and abundance.")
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
MIVRA_STR(fastqout, "", "With --depth: folder for the reads as gzip FASTQ, <sample>_S1_L001_R1_001.fastq.gz and R2.")
MIVRA_STR(sample_name, "mivra", "With --fastqout: the sample name of the FASTQ files (letters, digits, '-' and '.').")
MIVRA_STR(seq_profile, "miseq250", "With --fastqout: errors of miseq250 (default), miseq300, novaseq150 or none (error-free).")
MIVRA_UINT(read_length, 250u, "With --fastqout: cycles per read (default 250); short records read on into the adapter.")
MIVRA_TOGGLE(paired, true, "With --fastqout: write R1 and R2 (default); --nopaired writes R1 only.")
MIVRA_STR(readtruth, "", "With --fastqout: TSV of each read's record key and the errors put into it (gzip when .gz).")
MIVRA_FLOAT(pcr_errors, 0.0, "With --fastqout: PCR point errors per base per cycle, carried by every read of a molecule.")
MIVRA_UINT(pcr_cycles, 25u, "With --pcr_errors: PCR cycles (default 25).")
