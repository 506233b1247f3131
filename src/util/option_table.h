// The option table: one row per option, and the only place an option is
// described. Each row expands through macros that the includer defines:
//   MIVRA_FLAG(name, short_name, group, commands, listing, samples, needs, help)
//   MIVRA_TOGGLE(name, default, group, commands, listing, samples, needs, help)
//   MIVRA_UINT(name, default, group, commands, listing, samples, needs, help)
//   MIVRA_FLOAT(name, default, group, commands, listing, samples, needs, help)
//   MIVRA_STR(name, default, group, commands, listing, samples, needs, help)
// The macro is the option's type: a FLAG is off unless given, a TOGGLE is
// switched by --name and --noname, a UINT, FLOAT or STR takes a value.
// name       the long name; the value is opt_<name>, optgiven_<name> says
//            whether it was given.
// short_name a flag's one-letter form, "-" for none.
// default    the value when not given (a flag is off); the settings structs
//            of the rooms take theirs from here (util/option_defaults.h).
// group      the --help group (option_row::Group); the manual page and the
//            sections of docs/options.md follow it.
// commands   the commands that take it (option_row::Commands); any other
//            refuses it with one line. An option a command refuses with a
//            reason of its own (--trunclabels and --report with --prepare;
//            --input, --output and --accout with --score) is taken there,
//            so that the more telling message stays. The identity window
//            (--mivra_divlo, --mivra_divhi) also bounds --prepare's fake
//            models.
// listing    kLogged: always in the --logopts listing; kLoggedWhenGiven:
//            only when given.
// samples    kPassedOn to each sample's run of a --samples simulation, or
//            kSetBySamples (option_row::SamplesRun).
// needs      "" or the option it means nothing without: given without it,
//            the run stops with "--<name> needs --<needs>".
// help       the --help line.
// Adding an option takes a row here and its line in docs/options.md.
// No include guard: it is meant to be expanded more than once.

// Files options.
MIVRA_STR(log, "", kFiles, kEvery, kLogged, kSetBySamples, "",
  "Log file name.")
MIVRA_STR(input, "", kFiles, kSim | kScore, kLogged, kSetBySamples, "",
  "Species FASTA (plain or gzip, a file or a pipe); labels sp<i>/ab=<abundance>/name=<name>.")
MIVRA_STR(output, "", kFiles, kEvery, kLogged, kSetBySamples, "",
  "FASTA of the final community: the species, then every chimera that joined it.")
MIVRA_STR(accout, "", kFiles, kSim | kScore, kLogged, kSetBySamples, "",
  "FASTA of the accepted chimeras (inside the segment and identity windows).")
MIVRA_UINT(minlen, 10u, kFiles, kSim | kPrep, kLogged, kPassedOn, "",
  "Minimum sequence length")
MIVRA_UINT(maxlen, 10000u, kFiles, kSim | kPrep, kLogged, kPassedOn, "",
  "Maximum sequence length")
MIVRA_TOGGLE(trunclabels, false, kFiles, kSim | kPrep, kLogged, kPassedOn, "",
  "Truncate FASTA labels at first whitespace")

// Simulation options.
MIVRA_UINT(mivra_minm, 0u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Accept a chimera only with at least this many segments.")
MIVRA_UINT(mivra_maxm, 4294967295u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Accept a chimera only with at most this many segments.")
MIVRA_UINT(mivra_acc, 4294967295u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Stop the run after this many accepted chimeras (--output then stays empty).")
MIVRA_UINT(mivra_iters, 10u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Iterations of chimera formation (default 10).")
MIVRA_UINT(mivra_nperiter, 256u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Chimeras made per iteration (default 256).")
MIVRA_UINT(mivra_abnoisepct, 0u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Random noise on each chimera's abundance, up to this many percent either way.")
MIVRA_UINT(mivra_expab, 0u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Give the species abundances N, N/2, N/4, ... (above 2) at random instead of their ab= values; the rest get 2.")
MIVRA_UINT(randseed, 0u, kSimulation, kSim | kPrep, kLogged, kSetBySamples, "",
  "Seed of the random number generator; the same seed gives the same files.")
MIVRA_UINT(flank, 10u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Letters at each end of a sequence that no shared word may cover (default 10).")
MIVRA_UINT(k, 10u, kSimulation, kSim, kLogged, kPassedOn, "",
  "Length of the word two parents share at the breakpoint (default 10).")
MIVRA_FLOAT(mivra_divlo, 0.0, kSimulation, kSim | kPrep, kLogged, kPassedOn, "",
  "Accept a chimera only when its top identity to a species is at least this percent.")
MIVRA_FLOAT(mivra_divhi, 0.0, kSimulation, kSim | kPrep, kLogged, kPassedOn, "",
  "Accept a chimera only when its top identity to a species is below this percent (default 0: none).")
MIVRA_FLOAT(mivra_abfactor, double(1e-8f), kSimulation, kSim, kLogged, kPassedOn, "",
  "A chimera's abundance is ab1 x ab2 x 2^(iterations-1-iteration) x this (default 1e-8).")
MIVRA_FLOAT(mivra_chab, 0.0, kSimulation, kSim, kLogged, kPassedOn, "",
  "When not 0, every chimera gets this abundance instead of the product of its parents'.")
MIVRA_UINT(threads, 0u, kSimulation, kEvery, kLoggedWhenGiven, kSetBySamples, "",
  "Worker threads that align candidates (0: one per core; at most the cores available). Output is identical for every count.")
MIVRA_STR(pcr_model, "iterations", kSimulation, kSim, kLoggedWhenGiven, kPassedOn, "",
  "How chimeras arise: iterations (default: the iterations above) or cycles (PCR cycle by cycle, docs/pcr.md).")
MIVRA_FLOAT(pcr_templates, 100000.0, kSimulation, kSim, kLoggedWhenGiven, kPassedOn, "pcr_model",
  "With --pcr_model cycles: template molecules in the tube, shared by the species' abundances (default 100000).")
MIVRA_STR(polymerase, "taq", kSimulation, kSim, kLoggedWhenGiven, kPassedOn, "pcr_model",
  "With --pcr_model cycles: taq (default), kapa_hifi, phusion or q5: point errors, their spectrum and template switching.")
MIVRA_FLOAT(pcr_efficiency, 0.9, kSimulation, kSim, kLoggedWhenGiven, kPassedOn, "pcr_model",
  "With --pcr_model cycles: chance a template is copied per cycle before the plateau (default 0.9).")
MIVRA_FLOAT(pcr_elongation, 30.0, kSimulation, kSim, kLoggedWhenGiven, kPassedOn, "pcr_model",
  "With --pcr_model cycles: elongation seconds per cycle; shorter leaves more strands short (default 30).")

// Alignment options.
MIVRA_TOGGLE(logmemgrows, false, kAlignment, kSim, kLogged, kPassedOn, "",
  "Log every growth of the aligner's matrices (keeps the run on one thread).")
MIVRA_FLOAT(match, 1.0, kAlignment, kSim, kLogged, kPassedOn, "",
  "Match score (nucleotides only)")
MIVRA_FLOAT(mismatch, -2.0, kAlignment, kSim, kLogged, kPassedOn, "",
  "Mismatch score (nucleotides only)")

// Benchmark options.
MIVRA_STR(prepare, "", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "Turn any nucleotide FASTA (plain or gzip) into species input; needs --output.")
MIVRA_UINT(sample, 0u, kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: keep N references chosen at random (seeded by --randseed).")
MIVRA_STR(abmodel, "uniform", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: abundance model uniform, powerlaw, exponential, lognormal or file.")
MIVRA_FLOAT(abparam, 0.0, kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: the abundance model's parameter (exponent, rate or sigma).")
MIVRA_STR(abfile, "", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --abmodel file: TSV of first label word and abundance.")
MIVRA_STR(primers, "", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: cut each reference to its amplicon: V4 (515F/806R), V3V4 (341F/805R), V4V5 (515F/926R), full (27F/1492R), or FWD,REV (IUPAC, 5' to 3'); sources in docs/amplicons.md.")
MIVRA_UINT(primer_maxdiffs, 0u, kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --primers: substitutions allowed per primer site, none in its last 3 bases (default 0, at most 5).")
MIVRA_FLAG(trim_primers, "-", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --primers: write only the region between the primers (default: keep them, as reads start).")
MIVRA_UINT(amplicon_minlen, 0u, kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --primers: shortest product kept, primers included (default per pair; custom 50).")
MIVRA_UINT(amplicon_maxlen, 0u, kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --primers: longest product kept, primers included (default per pair; custom 2000).")
MIVRA_STR(mapout, "", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: TSV mapping each species to its original label.")
MIVRA_FLAG(keep_iupac, "-", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: keep ambiguity codes (R, Y, N...) as read (default: each resolved to one base it allows, seeded, listed in --mapout).")
MIVRA_STR(truthout, "", kBenchmark, kSim, kLoggedWhenGiven, kSetBySamples, "",
  "TSV describing every record written to --output and --accout.")
MIVRA_UINT(depth, 0u, kBenchmark, kSim, kLoggedWhenGiven, kSetBySamples, "",
  "Draw N reads from the final community in proportion to abundance.")
MIVRA_STR(derepout, "", kBenchmark, kSim, kLoggedWhenGiven, kSetBySamples, "",
  "With --depth: FASTA of the distinct sequences read, labelled ;size=<reads>.")
MIVRA_FLOAT(chimera_share, 0.0, kBenchmark, kSim, kLoggedWhenGiven, kPassedOn, "",
  "With --depth: expected share of reads from chimeras, in [0, 1).")
MIVRA_STR(score, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "Score a detector's calls (uchimeout table or FASTA) against --truth.")
MIVRA_STR(truth, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score: the --truthout table of the simulation.")
MIVRA_STR(score_as, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score on a FASTA: kept (non-chimeras) or flagged (chimeras).")
MIVRA_STR(scoreout, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score: write the score table as TSV.")
MIVRA_STR(score_input, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score: the records the detector read, output, accout or derep (default: derep with --depth, else output).")
MIVRA_STR(score_unsure, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score: how unsure calls (vsearch's ?) count: apart (default), chimera or nonchimera.")
MIVRA_FLAG(score_partial, "-", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score: a calls table may leave records the detector read without a line.")
MIVRA_STR(score_denoised, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score: FASTA of the sequences a read pipeline's detector read (denoised); each is matched to the records read by its letters.")
MIVRA_UINT(score_maxdiffs, 3u, kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score_denoised: differences (edit distance) within which a sequence no record has exactly matches the nearest record (default 3, at most 20).")
MIVRA_FLAG(score_spurious_ok, "-", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "",
  "With --score_denoised: score even when more than half of the sequences match no record read (refused otherwise: most likely another run's truth).")
MIVRA_FLOAT(model_fold, 2.0, kBenchmark, kSim | kScore, kLoggedWhenGiven, kSetBySamples, "",
  "With --truthout or --score: which sequences two others more abundant by this fold rebuild (model columns, score lines by model; default 2).")
MIVRA_STR(model_sweep, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "score",
  "With --score: folds, e.g. 1,1.5,2,4,8: a table of sensitivity on the chimeras findable at each fold and precision with perfect fakes set aside.")
MIVRA_STR(sweepout, "", kBenchmark, kScore, kLoggedWhenGiven, kPassedOn, "model_sweep",
  "With --model_sweep: write its table as TSV.")
MIVRA_FLAG(read_accepted, "-", kBenchmark, kSim, kLoggedWhenGiven, kPassedOn, "",
  "With --depth and --accout: the accepted chimeras are read too, with their abundances, as if they had joined the community.")
MIVRA_FLOAT(fake_models, 0.0, kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: add round(F x species) fake models, exact two-segment chimeras of two prepared species, as species.")
MIVRA_FLOAT(variants, 0.0, kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: give round(F x species) species each a variant strain a few substitutions away (--variant_diffs).")
MIVRA_STR(variant_diffs, "1-2", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --variants: the substitutions of a variant, A-B, drawn uniformly (default 1-2).")
MIVRA_FLOAT(variant_ratio, 1.0, kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --variants: a variant's abundance over its species' (default 1).")
MIVRA_STR(copies, "", kBenchmark, kPrep, kLoggedWhenGiven, kPassedOn, "",
  "With --prepare: give each genome A-B 16S copies, some a few substitutions (--variant_diffs) from its own sequence, read in integer ratios.")

// Sequencing options.
MIVRA_STR(fastqout, "", kSequencing, kSim, kLoggedWhenGiven, kSetBySamples, "",
  "With --depth: folder for the reads as gzip FASTQ, <sample>_S1_L001_R1_001.fastq.gz and R2 (S<k> for the k-th of --samples).")
MIVRA_STR(sample_name, "mivra", kSequencing, kSim, kLoggedWhenGiven, kSetBySamples, "fastqout",
  "With --fastqout: the sample name of the FASTQ files (letters, digits, '-' and '.').")
MIVRA_STR(seq_profile, "miseq250", kSequencing, kSim, kLoggedWhenGiven, kPassedOn, "fastqout",
  "With --fastqout: errors of miseq250 (default), miseq300, novaseq150, none (error-free) or a profile file (--learn_profile); hifi or ont: single-end long reads of whole molecules.")
MIVRA_STR(run_quality, "typical", kSequencing, kSim, kLoggedWhenGiven, kPassedOn, "fastqout",
  "With --seq_profile miseq250 or miseq300: the run's quality, good (DADA2's tutorial run), typical (default), poor, or a scale of the low-quality tail (0 to 10; typical is 1).")
MIVRA_UINT(read_length, 250u, kSequencing, kSim, kLoggedWhenGiven, kPassedOn, "fastqout",
  "With --fastqout: cycles per read (default: the profile's, 250 for miseq250 and none, 300 for miseq300, 150 for novaseq150); short records read on into the adapter.")
MIVRA_TOGGLE(paired, true, kSequencing, kSim, kLoggedWhenGiven, kPassedOn, "fastqout",
  "With --fastqout: write R1 and R2 (default); --nopaired writes R1 only.")
MIVRA_STR(readtruth, "", kSequencing, kSim, kLoggedWhenGiven, kSetBySamples, "fastqout",
  "With --fastqout: TSV of each read's record key and the errors put into it (gzip when .gz).")
MIVRA_FLOAT(concatemers, 0.0, kSequencing, kSim, kLoggedWhenGiven, kPassedOn, "fastqout",
  "With --seq_profile hifi or ont: share of reads that join two molecules, as library preparation does (default 0).")
MIVRA_FLOAT(pcr_errors, 0.0, kSequencing, kSim, kLoggedWhenGiven, kPassedOn, "fastqout",
  "With --fastqout: PCR point errors per base per cycle, carried by every read of a molecule (default 5e-5 over 30 cycles unless --seq_profile none).")
MIVRA_UINT(pcr_cycles, 25u, kSequencing, kSim, kLoggedWhenGiven, kPassedOn, "fastqout",
  "PCR cycles: of --pcr_errors (default 25), or of --pcr_model cycles (default 30, as the reads' PCR errors without --pcr_errors).")
MIVRA_FLAG(nominal_errors, "-", kSequencing, kSim, kLoggedWhenGiven, kPassedOn, "fastqout",
  "With --fastqout: substitutions at exactly 10^(-Q/10) rather than at the profile's measured rates.")

// Real runs options.
MIVRA_STR(learn_profile, "", kRealRuns, kLearn, kLoggedWhenGiven, kPassedOn, "",
  "Learn a sequencer profile from a real run's R1,R2 FASTQ (plain or gzip); needs --output.")
MIVRA_STR(read_stats, "", kRealRuns, kStats, kLoggedWhenGiven, kPassedOn, "",
  "Measure a run's R1,R2 FASTQ (expected errors, filters, quality runs, mates); with --statsout and --report.")
MIVRA_STR(compare, "", kRealRuns, kStats, kLoggedWhenGiven, kPassedOn, "",
  "With --read_stats: another run's R1,R2 measured beside it.")
MIVRA_STR(statsout, "", kRealRuns, kStats, kLoggedWhenGiven, kPassedOn, "",
  "With --read_stats: the figures as TSV.")

// Samples options.
MIVRA_UINT(samples, 0u, kSamples, kSim, kLoggedWhenGiven, kSetBySamples, "",
  "Simulate N samples of the --input community, each its own PCR run with its own seed (docs/samples.md).")
MIVRA_STR(sample_names, "", kSamples, kSim, kLoggedWhenGiven, kSetBySamples, "samples",
  "With --samples: the samples' names, comma-separated (default S1,S2,...).")
MIVRA_UINT(shared_pct, 100u, kSamples, kSim, kLoggedWhenGiven, kSetBySamples, "samples",
  "With --samples: percent of the species present in every sample; the rest are split among them (default 100).")
MIVRA_UINT(permuted_pct, 0u, kSamples, kSim, kLoggedWhenGiven, kSetBySamples, "samples",
  "With --samples: percent of each sample's most abundant species whose ranks are shuffled; the first sample keeps the reference order (default 0).")
MIVRA_STR(sample_depths, "", kSamples, kSim, kLoggedWhenGiven, kSetBySamples, "samples",
  "With --samples: TSV of sample name and reads, instead of the same --depth for every sample.")
MIVRA_STR(countout, "", kSamples, kSim, kLoggedWhenGiven, kSetBySamples, "samples",
  "With --samples and reads: TSV of the true read counts, sequences x samples (#OTU ID layout).")
MIVRA_STR(abundanceout, "", kSamples, kSim, kLoggedWhenGiven, kSetBySamples, "samples",
  "With --samples: TSV of every species' abundance in each sample's run.")

// Output options.
MIVRA_FLAG(compilerinfo, "-", kOutput, kEvery, kLogged, kPassedOn, "",
  "Write info about compiler types and #defines to stdout.")
MIVRA_FLAG(quiet, "q", kOutput, kEvery, kLogged, kSetBySamples, "",
  "Turn off progress messages.")
MIVRA_FLAG(logopts, "-", kOutput, kEvery, kLogged, kSetBySamples, "",
  "Log options.")
MIVRA_FLAG(help, "-", kOutput, kEvery, kLogged, kPassedOn, "",
  "Display command-line options.")
MIVRA_TOGGLE(trace, false, kOutput, kEvery, kLogged, kPassedOn, "",
  "Accepted, but has no effect.")
MIVRA_TOGGLE(verbose, false, kOutput, kEvery, kLogged, kPassedOn, "",
  "Accepted, but has no effect.")
MIVRA_FLAG(version, "-", kOutput, kEvery, kLogged, kPassedOn, "",
  "Print version number and exit")
MIVRA_FLAG(svnmods, "-", kOutput, kEvery, kLogged, kPassedOn, "",
  "Print version number and exit")
MIVRA_STR(report, "", kOutput, kEvery & ~kLearn, kLoggedWhenGiven, kSetBySamples, "",
  "Write an HTML report of the run (simulation or --score): figures as inline SVG, no script.")
