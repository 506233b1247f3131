#!/usr/bin/env bash
# DADA2's read pipeline (workflow/scripts/dada2_pipeline.R) on the FASTQ
# files of three samples, scored through the sequence tables it writes, and
# each sample's lost records checked against a count of DADA2's own table.
#
#   scripts/check-dada2-pipeline.sh [work_dir]
#
# One --samples run (3 samples of the V4 amplicons, 60% of the species
# shared, 3,000 MiSeq 2x250 reads each) writes its FASTQ folder; the
# pipeline denoises every sample on its own and writes seqtab.tsv (the
# table removeBimeraDenovo read) and nochim.tsv (the one it returned).
# mivra --score nochim.tsv --score_denoised seqtab.tsv scores it with exact
# matches only (--score_maxdiffs 0). Then R, from the truth and seqtab.tsv
# alone, counts per sample the distinct sequences the sample read that its
# row of the table does not hold (lost before the detector), chimeras (a
# sequence no species has) and species apart, and the script fails unless
# those are mivra's "sample" lines, and unless some sample lost a sequence
# another sample's row holds (so the check sees per-sample tables, not
# every sequence taken to reach every sample). Exits 77 (skipped) only
# when R or DADA2 is missing. MIVRA names the binary (default build/mivra).
set -euo pipefail

source "$(dirname "$0")/dada2-check-setup.sh"

rm -rf "$work/fq" "$work/dada2"
"$mivra" --input "$root/data/v4-200.fa" --samples 3 --sample_names gut,soil,skin \
  --shared_pct 60 --depth 3000 --chimera_share 0.1 --mivra_iters 2 \
  --mivra_nperiter 30 --mivra_divlo 80 --mivra_divhi 97 --randseed 2 \
  --output "$work/community.fa" --truthout "$work/truth.tsv" \
  --fastqout "$work/fq" --quiet
Rscript --vanilla "$root/workflow/scripts/dada2_pipeline.R" "$work/fq" \
  "$work/dada2" > "$work/dada2.log" 2>&1 ||
  { tail -20 "$work/dada2.log"; echo "FAIL: the DADA2 pipeline failed"; exit 1; }
"$mivra" --score "$work/dada2/nochim.tsv" --score_denoised "$work/dada2/seqtab.tsv" \
  --score_maxdiffs 0 --truth "$work/truth.tsv" --scoreout "$work/score.tsv" \
  --quiet > /dev/null

Rscript --vanilla - "$work" <<'R'
work <- commandArgs(trailingOnly = TRUE)[1]
fail <- function(...) { cat("FAIL:", ..., "\n"); quit(status = 1) }
truth <- read.delim(file.path(work, "truth.tsv"), quote = "",
                    colClasses = "character")
truth$sequence <- toupper(truth$sequence)
species <- unique(truth$sequence[truth$kind == "species"])
read <- truth[truth$reads != "NA" & as.integer(truth$reads) > 0, ]
seqtab <- as.matrix(read.delim(file.path(work, "dada2", "seqtab.tsv"),
                               check.names = FALSE))
score <- read.delim(file.path(work, "score.tsv"), colClasses = "character")
lines <- score[score$scope == "sample", ]
if (!setequal(lines$bin, rownames(seqtab)) || nrow(lines) != 3)
  fail("the score has samples", paste(lines$bin, collapse = ", "),
       "and the table", paste(rownames(seqtab), collapse = ", "))
elsewhere <- 0
for (sample in lines$bin) {
  sequences <- unique(read$sequence[read$sample == sample])
  row <- toupper(colnames(seqtab)[seqtab[sample, ] > 0])
  lost <- sequences[!(sequences %in% row)]
  ours <- c(sum(!(lost %in% species)), sum(lost %in% species))
  line <- lines[lines$bin == sample, ]
  theirs <- as.integer(c(line$lost_chimeras, line$lost_species))
  if (!identical(ours, theirs))
    fail(sample, ": mivra lost", paste(theirs, collapse = "/"),
         "(chimeras/species) but DADA2's table gives", paste(ours, collapse = "/"))
  elsewhere <- elsewhere + sum(lost %in% toupper(colnames(seqtab)))
  cat(sample, ": ", length(sequences), " sequences read, lost ", ours[1],
      " chimeras and ", ours[2], " species\n", sep = "")
}
if (elsewhere == 0)
  fail("no sample lost a sequence another sample's row holds")
cat("PASS\n")
R
