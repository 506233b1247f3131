#!/usr/bin/env bash
# The model columns of a --samples truth against DADA2's own bimera search,
# within each sample and over the samples pooled.
#
#   scripts/check-dada2-sample-models.sh [work_dir]
#
# --prepare cuts the bundled references to their V4 amplicons as
# check-dada2-models.sh does (285-300 letters with primers, within DADA2's
# maxShift of each other; variant strains for one-off models), and a
# three-sample run reads them (5,000 reads each, error free: --derepout)
# with --model_fold 2. DADA2's isBimeraDenovo (minFoldParentOverAbundance 2,
# minParentAbundance 0, allowOneOff FALSE then TRUE) then runs on each
# sample's dereplicated records, checked against the truth's sample_model,
# and on all samples' records with their sizes summed by sequence, checked
# against its model. Fails on any disagreement, or unless each sample has
# exact and none sequences. Exits 77 (skipped) when R or DADA2 is missing.
# MIVRA names the binary (default build/mivra).
set -euo pipefail

source "$(dirname "$0")/dada2-check-setup.sh"

"$mivra" --prepare "$root/data/gold16s-first-half.fa" --primers V4 \
  --trim_primers --amplicon_minlen 285 --amplicon_maxlen 300 --sample 120 \
  --variants 0.3 --variant_diffs 1-2 --abmodel lognormal \
  --randseed 1 --output "$work/species.fa" --quiet 2>/dev/null
"$mivra" --input "$work/species.fa" --output "$work/community.fa" \
  --truthout "$work/truth.tsv" --samples 3 --shared_pct 50 --depth 5000 \
  --derepout "$work/derep.fa" --chimera_share 0.3 --mivra_iters 3 \
  --mivra_nperiter 60 --model_fold 2 --randseed 1 --quiet

Rscript --vanilla - "$work" <<'R'
suppressPackageStartupMessages(library(dada2))
work <- commandArgs(trailingOnly = TRUE)[1]
lines <- readLines(file.path(work, "derep.fa"))
head <- grepl("^>", lines)
record <- cumsum(head)
seqs <- toupper(vapply(split(lines[!head], record[!head]), paste, "",
                       collapse = ""))
sizes <- as.integer(sub(".*;size=([0-9]+).*", "\\1", lines[head]))
samples <- sub(".*;sample=([^;]+);.*", "\\1", lines[head])
truth <- read.delim(file.path(work, "truth.tsv"), quote = "",
                    comment.char = "", colClasses = "character")
disagree <- 0
# DADA2's flags on `unqs` against the truth's model column `column` of the
# rows `rows` (one per sequence).
check <- function(unqs, rows, column, scope) {
  flag <- function(one_off)
    isBimeraDenovo(unqs, minFoldParentOverAbundance = 2,
                   minParentAbundance = 0, allowOneOff = one_off)
  exact <- flag(FALSE)
  one_off <- flag(TRUE)
  rows <- rows[!duplicated(rows$sequence), ]
  model <- setNames(rows[[column]], rows$sequence)[names(unqs)]
  if (anyNA(model) || any(model == "NA"))
    stop(scope, ": a dereplicated sequence has no model in the truth")
  wrong <- exact != (model == "exact") | one_off != (model != "none")
  for (s in names(unqs)[wrong])
    cat(sprintf("disagree (%s): model %s, DADA2 exact %s one-off %s: %s\n",
                scope, model[[s]], exact[[s]], one_off[[s]], s))
  disagree <<- disagree + sum(wrong)
  counts <- table(factor(model, levels = c("exact", "one_off", "none")))
  cat(sprintf("%s: %d sequences, %d exact, %d one off, %d none\n", scope,
              length(unqs), counts[["exact"]], counts[["one_off"]],
              counts[["none"]]))
  counts
}
as_unqs <- function(keep) {
  unqs <- tapply(sizes[keep], seqs[keep], sum)
  setNames(as.integer(unqs), names(unqs))
}
for (sample in unique(samples)) {
  counts <- check(as_unqs(samples == sample),
                  truth[truth$sample == sample & truth$sample_model != "NA", ],
                  "sample_model", sample)
  if (counts[["exact"]] == 0 || counts[["none"]] == 0) {
    cat("sample", sample, "has no exact or no none sequence\n")
    quit(status = 1)
  }
}
check(as_unqs(rep(TRUE, length(seqs))), truth[truth$model != "NA", ],
      "model", "pooled")
cat(sprintf("%d disagreements with isBimeraDenovo\n", disagree))
if (disagree > 0) quit(status = 1)
R
