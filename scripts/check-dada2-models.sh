#!/usr/bin/env bash
# The models of the truth table against DADA2's own bimera search.
#
#   scripts/check-dada2-models.sh [work_dir [runs]]
#
# Each run: --prepare cuts the bundled references to their V4 amplicons
# (primers trimmed; 285-300 letters with primers, so that every two differ
# in length by less than DADA2's maxShift of 16, within which its banded
# alignment can set a parent's suffix against the sequence's), 120 of them
# with a variant strain one or two substitutions away for 30% and fake
# models for 5%; a simulation reads them (20,000 reads, error free:
# --derepout) and writes the truth with --model_fold 2. DADA2's
# isBimeraDenovo then runs on the dereplicated records with
# minFoldParentOverAbundance 2, minParentAbundance 0 and allowOneOff FALSE,
# then TRUE. The check fails unless it flags exactly the sequences the
# truth marks exact, and then exactly those marked exact or one_off, and
# unless some sequence is marked each of exact, one_off and none (one_off
# comes from the variants: a chimera of a variant's rare species).
# `runs` (default 1) repeats it over seeds 1..runs and adds up the counts,
# for measuring the agreement on many chimeras. Exits 77 (skipped) when R
# or DADA2 is missing. MIVRA names the binary (default build/mivra).
set -euo pipefail

source "$(dirname "$0")/dada2-check-setup.sh"
runs=${2:-1}

for seed in $(seq 1 "$runs"); do
  "$mivra" --prepare "$root/data/gold16s-first-half.fa" --primers V4 \
    --trim_primers --amplicon_minlen 285 --amplicon_maxlen 300 --sample 120 \
    --variants 0.3 --variant_diffs 1-2 --fake_models 0.05 --abmodel lognormal \
    --randseed "$seed" --output "$work/species-$seed.fa" --quiet 2>/dev/null
  "$mivra" --input "$work/species-$seed.fa" --output "$work/community-$seed.fa" \
    --truthout "$work/truth-$seed.tsv" --depth 20000 \
    --derepout "$work/derep-$seed.fa" --chimera_share 0.3 --mivra_iters 3 \
    --mivra_nperiter 120 --model_fold 2 --randseed "$seed" --quiet
done

Rscript --vanilla - "$work" "$runs" <<'R'
suppressPackageStartupMessages(library(dada2))
args <- commandArgs(trailingOnly = TRUE)
work <- args[1]
tally <- NULL
disagree <- 0
for (seed in seq_len(as.integer(args[2]))) {
  lines <- readLines(file.path(work, sprintf("derep-%d.fa", seed)))
  head <- grepl("^>", lines)
  record <- cumsum(head)
  seqs <- toupper(vapply(split(lines[!head], record[!head]), paste, "",
                         collapse = ""))
  sizes <- as.integer(sub(".*;size=([0-9]+).*", "\\1", lines[head]))
  unqs <- tapply(sizes, seqs, sum)
  unqs <- setNames(as.integer(unqs), names(unqs))
  flag <- function(one_off)
    isBimeraDenovo(unqs, minFoldParentOverAbundance = 2,
                   minParentAbundance = 0, allowOneOff = one_off)
  exact <- flag(FALSE)
  one_off <- flag(TRUE)
  truth <- read.delim(file.path(work, sprintf("truth-%d.tsv", seed)),
                      quote = "", comment.char = "", colClasses = "character")
  truth <- truth[truth$model != "NA" & !duplicated(truth$sequence), ]
  model <- setNames(truth$model, truth$sequence)[names(unqs)]
  kind <- setNames(truth$kind, truth$sequence)[names(unqs)]
  if (anyNA(model)) stop("a dereplicated sequence has no model in the truth")
  wrong <- exact != (model == "exact") | one_off != (model != "none")
  for (s in names(unqs)[wrong])
    cat(sprintf("disagree (seed %d): %s, model %s, DADA2 exact %s one-off %s: %s\n",
                seed, kind[[s]], model[[s]], exact[[s]], one_off[[s]], s))
  disagree <- disagree + sum(wrong)
  tally <- rbind(tally, data.frame(kind = kind, model = model))
}
counts <- table(tally$kind, tally$model)
print(counts)
cat(sprintf("%d sequences (%d chimeras), %d disagreements with isBimeraDenovo\n",
            nrow(tally), sum(tally$kind == "chimera"), disagree))
if (disagree > 0) quit(status = 1)
for (m in c("exact", "one_off", "none"))
  if (!(m %in% colnames(counts)) || sum(counts[, m]) == 0) {
    cat("no sequence marked", m, "\n")
    quit(status = 1)
  }
R
