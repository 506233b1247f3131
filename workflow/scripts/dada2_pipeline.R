# The DADA2 amplicon pipeline on the paired FASTQ files of a folder, as its
# tutorial runs it: filterAndTrim, learnErrors, dada, mergePairs,
# makeSequenceTable, removeBimeraDenovo.
#
#   Rscript --vanilla dada2_pipeline.R FASTQ_DIR OUT_DIR [THREADS [TRUNC_R1 TRUNC_R2]]
#
# The files are found and named as DADA2's tutorial does it: R1 files end in
# _R1_001.fastq.gz, R2 files in _R2_001.fastq.gz, and the sample name is the
# file name up to its first "_". TRUNC_R1 and TRUNC_R2 are filterAndTrim's
# truncLen (default 0: no truncation, the expected-error filter alone);
# the other settings are the tutorial's (maxN 0, maxEE 2 and 2, truncQ 2).
# Writes into OUT_DIR:
#   seqtab.tsv    the sequence table removeBimeraDenovo read, as write.table
#                 writes it (samples in rows): what each sample made
#   nochim.tsv    the table it returned (method consensus): what it kept in
#                 each sample. Score through these two: the FASTA files
#                 below pool the samples, which DADA2 does not.
#   denoised.fa   the sequence table's sequences (ASV<i>;size=<reads>, all
#                 samples summed)
#   kept.fa       the sequences removeBimeraDenovo kept, with the same
#                 labels
#   counts.tsv    reads per sample after each step
# With no merged pair the tables and FASTA files are empty: nothing reached
# the chimera step.
suppressPackageStartupMessages(library(dada2))
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 2 || length(args) > 5 || length(args) == 4)
  stop("usage: dada2_pipeline.R FASTQ_DIR OUT_DIR [THREADS [TRUNC_R1 TRUNC_R2]]")
fastq_dir <- args[1]
out_dir <- args[2]
threads <- if (length(args) >= 3) as.integer(args[3]) else 1L
trunc <- if (length(args) == 5) as.integer(args[4:5]) else c(0L, 0L)
# One thread is FALSE to DADA2; more is their number.
multithread <- if (threads > 1) threads else FALSE
set.seed(1)  # learnErrors draws its sample of reads at random

fnFs <- sort(list.files(fastq_dir, pattern = "_R1_001.fastq.gz$", full.names = TRUE))
fnRs <- sort(list.files(fastq_dir, pattern = "_R2_001.fastq.gz$", full.names = TRUE))
if (length(fnFs) == 0 || length(fnFs) != length(fnRs))
  stop("no pairs of _R1_001/_R2_001.fastq.gz files in ", fastq_dir)
samples <- sapply(strsplit(basename(fnFs), "_"), `[`, 1)

dir.create(file.path(out_dir, "filtered"), recursive = TRUE, showWarnings = FALSE)
filtFs <- file.path(out_dir, "filtered", paste0(samples, "_F_filt.fastq.gz"))
filtRs <- file.path(out_dir, "filtered", paste0(samples, "_R_filt.fastq.gz"))
names(filtFs) <- samples
names(filtRs) <- samples
filtered <- filterAndTrim(fnFs, filtFs, fnRs, filtRs, truncLen = trunc,
                          maxN = 0, maxEE = c(2, 2), truncQ = 2,
                          compress = TRUE, multithread = multithread)
passed <- filtered[, "reads.out"] > 0
filtFs <- filtFs[passed]
filtRs <- filtRs[passed]

write_fasta <- function(seqs, sizes, labels, path) {
  lines <- if (length(seqs)) paste0(">", labels, ";size=", sizes, "\n", seqs) else character()
  writeLines(lines, path)
}

counts <- data.frame(sample = samples, pairs = as.integer(filtered[, "reads.in"]),
                     filtered = as.integer(filtered[, "reads.out"]), denoisedF = 0L,
                     denoisedR = 0L, merged = 0L, nonchim = 0L)
seqs <- character()
sizes <- integer()
kept <- character()
seqtab <- NULL
nochim <- NULL
if (any(passed)) {
  # Error-free reads (mivra --seq_profile none) leave learnErrors nothing to
  # estimate; say so rather than leave its "Error matrix is NULL".
  errF <- tryCatch(learnErrors(filtFs, multithread = multithread),
                   error = function(e) stop(
                     "DADA2 learned no error rates from ", fastq_dir,
                     " (error-free reads, such as those of --seq_profile none, ",
                     "have none to learn): ", conditionMessage(e), call. = FALSE))
  errR <- learnErrors(filtRs, multithread = multithread)
  dadaFs <- dada(filtFs, err = errF, multithread = multithread)
  dadaRs <- dada(filtRs, err = errR, multithread = multithread)
  # Reads longer than their amplicon run into the adapter: trimOverhang
  # cuts what the merged pair holds past the other read's start.
  mergers <- mergePairs(dadaFs, filtFs, dadaRs, filtRs, trimOverhang = TRUE)
  if (length(filtFs) == 1) {  # one sample comes back unlisted
    dadaFs <- list(dadaFs); dadaRs <- list(dadaRs); mergers <- list(mergers)
    names(dadaFs) <- names(dadaRs) <- names(mergers) <- names(filtFs)
  }
  total <- function(x) sum(getUniques(x))
  merged_reads <- sapply(mergers, total)
  if (sum(merged_reads) > 0) {
    seqtab <- makeSequenceTable(mergers)
    nochim <- removeBimeraDenovo(seqtab, method = "consensus",
                                 multithread = multithread)
    seqs <- colnames(seqtab)
    sizes <- colSums(seqtab)
    kept <- colnames(nochim)
    counts$nonchim[passed] <- as.integer(rowSums(nochim)[names(filtFs)])
  }
  counts$denoisedF[passed] <- as.integer(sapply(dadaFs, total))
  counts$denoisedR[passed] <- as.integer(sapply(dadaRs, total))
  counts$merged[passed] <- as.integer(merged_reads)
}

write_table <- function(table, path) {
  if (is.null(table)) writeLines(character(), path) else write.table(table, path, sep = "\t")
}
write_table(seqtab, file.path(out_dir, "seqtab.tsv"))
write_table(nochim, file.path(out_dir, "nochim.tsv"))
labels <- paste0("ASV", seq_along(seqs))
write_fasta(seqs, sizes, labels, file.path(out_dir, "denoised.fa"))
keep <- seqs %in% kept
write_fasta(seqs[keep], sizes[keep], labels[keep], file.path(out_dir, "kept.fa"))
write.table(counts, file.path(out_dir, "counts.tsv"), sep = "\t",
            quote = FALSE, row.names = FALSE)
cat(sprintf("%d sequences, %d kept by removeBimeraDenovo\n", length(seqs), sum(keep)))
