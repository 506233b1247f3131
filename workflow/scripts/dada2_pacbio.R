# DADA2's recipe for full-length 16S PacBio reads on the single-end FASTQ
# files of a folder: removePrimers, filterAndTrim, learnErrors with
# PacBioErrfun, dada, makeSequenceTable, isBimeraDenovo.
#
#   Rscript --vanilla dada2_pacbio.R FASTQ_DIR OUT_DIR [THREADS [FOLD [FWD REV]]]
#
# Every *.fastq.gz file of FASTQ_DIR is one sample, named as DADA2's
# tutorials name it: the file name up to its first "_". FWD and REV are the
# primers the reads start and end with (default 27F AGRGTTYGATYMTGGCTCAG
# and 1492R RGYTACCTTGTTACGACTT, as the PacBio recipe gives them; IUPAC
# codes allowed); removePrimers orients each read on them, trims them and
# drops a read that lacks either. The other settings are the recipe's:
# filterAndTrim(minQ = 3, minLen = 1000, maxLen = 1600, maxN = 0, maxEE = 2),
# learnErrors(errorEstimationFunction = PacBioErrfun, BAND_SIZE = 32),
# dada(BAND_SIZE = 32), isBimeraDenovo(minFoldParentOverAbundance = FOLD)
# on the whole table (FOLD default 3.5, the recipe's: a parent must be read
# 3.5 times as often as the sequence it would explain, which spares the
# copies of a genome that differ by a few letters at low copy ratios).
# Writes into OUT_DIR what dada2_pipeline.R writes, so both are scored the
# same way (--score nochim.tsv --score_denoised seqtab.tsv):
#   seqtab.tsv    the sequence table isBimeraDenovo read (samples in rows)
#   nochim.tsv    the table without the sequences it flagged
#   denoised.fa   the table's sequences (ASV<i>;size=<reads>, samples summed)
#   kept.fa       the sequences it did not flag, with the same labels
#   counts.tsv    reads per sample after each step
# With no read past the filter the tables and FASTA files are empty.
suppressPackageStartupMessages(library(dada2))
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 2 || length(args) > 6 || length(args) == 5)
  stop("usage: dada2_pacbio.R FASTQ_DIR OUT_DIR [THREADS [FOLD [FWD REV]]]")
fastq_dir <- args[1]
out_dir <- args[2]
threads <- if (length(args) >= 3) as.integer(args[3]) else 1L
fold <- if (length(args) >= 4) as.numeric(args[4]) else 3.5
primer_fwd <- if (length(args) == 6) args[5] else "AGRGTTYGATYMTGGCTCAG"
primer_rev <- if (length(args) == 6) args[6] else "RGYTACCTTGTTACGACTT"
if (is.na(fold) || fold <= 0) stop("FOLD must be a number above 0, not ", args[4])
multithread <- if (threads > 1) threads else FALSE
set.seed(1)  # learnErrors draws its sample of reads at random

fns <- sort(list.files(fastq_dir, pattern = "\\.fastq\\.gz$", full.names = TRUE))
if (length(fns) == 0) stop("no .fastq.gz files in ", fastq_dir)
samples <- sapply(strsplit(basename(fns), "_"), `[`, 1)
if (anyDuplicated(samples)) stop("two files of one sample name in ", fastq_dir)

dir.create(file.path(out_dir, "noprimers"), recursive = TRUE, showWarnings = FALSE)
dir.create(file.path(out_dir, "filtered"), recursive = TRUE, showWarnings = FALSE)
nops <- file.path(out_dir, "noprimers", paste0(samples, ".fastq.gz"))
filts <- file.path(out_dir, "filtered", paste0(samples, ".fastq.gz"))
names(filts) <- samples
prim <- removePrimers(fns, nops, primer.fwd = primer_fwd,
                      primer.rev = dada2:::rc(primer_rev), orient = TRUE,
                      verbose = FALSE)
filtered <- filterAndTrim(nops, filts, minQ = 3, minLen = 1000, maxLen = 1600,
                          maxN = 0, rm.phix = FALSE, maxEE = 2,
                          multithread = multithread)
passed <- filtered[, "reads.out"] > 0
filts <- filts[passed]

counts <- data.frame(sample = samples, reads = as.integer(prim[, "reads.in"]),
                     primers = as.integer(prim[, "reads.out"]),
                     filtered = as.integer(filtered[, "reads.out"]),
                     denoised = 0L, nonchim = 0L)
seqtab <- NULL
nochim <- NULL
if (any(passed)) {
  drp <- derepFastq(filts)
  if (length(filts) == 1) { drp <- list(drp); names(drp) <- names(filts) }
  err <- tryCatch(
    learnErrors(drp, errorEstimationFunction = PacBioErrfun, BAND_SIZE = 32,
                multithread = multithread),
    error = function(e) stop("DADA2 learned no error rates from ", fastq_dir,
                             ": ", conditionMessage(e), call. = FALSE))
  dd <- dada(drp, err = err, BAND_SIZE = 32, multithread = multithread)
  if (length(filts) == 1) { dd <- list(dd); names(dd) <- names(filts) }
  seqtab <- makeSequenceTable(dd)
  bim <- isBimeraDenovo(seqtab, minFoldParentOverAbundance = fold,
                        multithread = multithread)
  nochim <- seqtab[, !bim, drop = FALSE]
  counts$denoised[passed] <- as.integer(rowSums(seqtab)[names(filts)])
  counts$nonchim[passed] <- as.integer(rowSums(nochim)[names(filts)])
}

write_table <- function(table, path) {
  if (is.null(table)) writeLines(character(), path) else write.table(table, path, sep = "\t")
}
write_fasta <- function(seqs, sizes, labels, path) {
  lines <- if (length(seqs)) paste0(">", labels, ";size=", sizes, "\n", seqs) else character()
  writeLines(lines, path)
}
write_table(seqtab, file.path(out_dir, "seqtab.tsv"))
write_table(nochim, file.path(out_dir, "nochim.tsv"))
seqs <- if (is.null(seqtab)) character() else colnames(seqtab)
sizes <- if (is.null(seqtab)) integer() else colSums(seqtab)
keep <- seqs %in% (if (is.null(nochim)) character() else colnames(nochim))
labels <- paste0("ASV", seq_along(seqs))
write_fasta(seqs, sizes, labels, file.path(out_dir, "denoised.fa"))
write_fasta(seqs[keep], sizes[keep], labels[keep], file.path(out_dir, "kept.fa"))
write.table(counts, file.path(out_dir, "counts.tsv"), sep = "\t",
            quote = FALSE, row.names = FALSE)
cat(sprintf("%d sequences, %d not flagged by isBimeraDenovo (fold %g)\n",
            length(seqs), sum(keep), fold))
