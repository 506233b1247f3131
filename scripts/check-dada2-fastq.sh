#!/usr/bin/env bash
# DADA2 takes mivra's FASTQ files as they are: its tutorial's sample-name
# parsing and filterAndTrim, on two samples written into one folder.
#
#   scripts/check-dada2-fastq.sh [work_dir]
#
# Two runs of the bundled V4 amplicons write 3,000 pairs each (MiSeq 2x250
# errors), as samples "mivra" (the default name) and "soil-2.b", each into a
# folder of its own (a run refuses a folder that holds another run's
# samples), and their files are put together in one folder, as a user
# gathers two runs. In R with DADA2 (Debian: r-bioc-dada2) the script then checks
# that
#  - the tutorial's patterns (_R1_001.fastq.gz, _R2_001.fastq.gz) find the
#    two pairs of files and its parsing (the file name up to the first "_")
#    gives back the two sample names;
#  - filterAndTrim with the tutorial's settings for 2x250 V4 reads (truncLen
#    240 and 160, maxN 0, maxEE 2 and 2, truncQ 2, rm.phix) reads every pair
#    of each file (each file is several gzip members: all are read) and
#    passes 50 to 95% of them (a real 2x250 V4 run keeps about two thirds
#    there, docs/reads.md); with matchIDs it keeps exactly the same
#    pairs, so R1 and R2 headers pair up as Illumina's do;
#  - derepFastq on each filtered R1 finds 36 to 49% of the reads to be
#    singletons (a real 2x250 V4 run: 36%; these reads with their default
#    PCR errors: about 42%, 31% without them and 51% with R2's error rates
#    on R1 too; 1,800 reads spread that share by about 1.2 points).
# The CTest test dada2_fastq runs it; it exits 77 (skipped) only when R or
# DADA2 is missing. MIVRA names the binary (default build/mivra).
set -euo pipefail

source "$(dirname "$0")/dada2-check-setup.sh"
rm -rf "$work/fastq" "$work"/fastq-*

pairs=3000
sample() { # name seed
  "$mivra" --input "$root/data/v4-200.fa" --output "$work/community-$1.fa" \
    --quiet --mivra_iters 2 --mivra_nperiter 20 --randseed "$2" \
    --depth "$pairs" --truthout "$work/truth-$1.tsv" --fastqout "$work/fastq-$1" \
    --sample_name "$1" --seq_profile miseq250
}
sample mivra 1
sample soil-2.b 2
mkdir "$work/fastq"
mv "$work"/fastq-mivra/* "$work"/fastq-soil-2.b/* "$work/fastq/"

Rscript --vanilla - "$work" "$pairs" <<'R'
suppressPackageStartupMessages(library(dada2))
args <- commandArgs(trailingOnly = TRUE)
work <- args[1]
pairs <- as.integer(args[2])
fail <- function(...) { cat("FAIL:", ..., "\n"); quit(status = 1) }

# The tutorial's lines, word for word.
path <- file.path(work, "fastq")
fnFs <- sort(list.files(path, pattern = "_R1_001.fastq", full.names = TRUE))
fnRs <- sort(list.files(path, pattern = "_R2_001.fastq", full.names = TRUE))
sample.names <- sapply(strsplit(basename(fnFs), "_"), `[`, 1)
if (!identical(sample.names, c("mivra", "soil-2.b")))
  fail("sample names parsed as", paste(sample.names, collapse = ", "))
if (!identical(sapply(strsplit(basename(fnRs), "_"), `[`, 1), sample.names))
  fail("R2 files do not pair with the R1 files")
cat("sample names:", paste(sample.names, collapse = ", "), "\n")

filter <- function(dir, matchIDs) {
  filtFs <- file.path(work, dir, paste0(sample.names, "_F_filt.fastq.gz"))
  filtRs <- file.path(work, dir, paste0(sample.names, "_R_filt.fastq.gz"))
  filterAndTrim(fnFs, filtFs, fnRs, filtRs, truncLen = c(240, 160),
                maxN = 0, maxEE = c(2, 2), truncQ = 2, rm.phix = TRUE,
                compress = TRUE, multithread = FALSE, matchIDs = matchIDs)
}
plain <- filter("filtered", FALSE)
print(plain)
if (any(plain[, "reads.in"] != pairs))
  fail("filterAndTrim read", paste(plain[, "reads.in"], collapse = ", "),
       "pairs, not", pairs, "a sample")
if (any(plain[, "reads.out"] < 0.5 * pairs | plain[, "reads.out"] > 0.95 * pairs))
  fail("filterAndTrim passed only", paste(plain[, "reads.out"], collapse = ", "))
for (f in file.path(work, "filtered", paste0(sample.names, "_F_filt.fastq.gz"))) {
  uniques <- derepFastq(f)$uniques
  share <- sum(uniques == 1) / sum(uniques)
  cat(basename(f), "singleton share", round(share, 3), "\n")
  if (share < 0.36 || share > 0.49)
    fail("a singleton share of", round(share, 3), "in", basename(f))
}
matched <- filter("matched", TRUE)
if (!identical(unname(matched[, "reads.out"]), unname(plain[, "reads.out"])))
  fail("matchIDs kept", paste(matched[, "reads.out"], collapse = ", "),
       "pairs, not", paste(plain[, "reads.out"], collapse = ", "))
cat("PASS\n")
R
