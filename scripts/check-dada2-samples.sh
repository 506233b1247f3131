#!/usr/bin/env bash
# DADA2's three chimera methods on a design of several samples, each scored
# per sample by mivra and checked against a tally of DADA2's own output.
#
#   scripts/check-dada2-samples.sh [work_dir]
#
# One --samples run (4 samples of species-100, 60% of the species shared,
# half of the top ranks permuted, 5,000 reads each) writes the combined
# --derepout, its records labelled ;sample=<name>;size=N.
# workflow/scripts/dada2_kept.R makes a sequence table of it (one row per
# sample) and runs removeBimeraDenovo with method consensus, pooled and
# per-sample; mivra --score scores the records each keeps, and the
# sequence table removeBimeraDenovo returned (written by write.table), which
# must score the same, also as the end of a pipeline whose denoised
# sequences are the table it was given (--score_denoised: nothing lost, the
# same counts over all samples and per sample). Then R, from the
# derep file, the kept file and the truth alone, counts per sample the
# sequences it read as chimeras (a sequence no species has) or species,
# removed or kept there, and the script fails unless those counts are
# mivra's "sample" lines, every method and sample, and unless the three
# methods give three different results (so the check sees per-sample
# verdicts, not one verdict copied to every sample). Exits 77 (skipped)
# only when R or DADA2 is missing. MIVRA names the binary (default
# build/mivra).
set -euo pipefail

source "$(dirname "$0")/dada2-check-setup.sh"

"$mivra" --input "$root/data/species-100.fa" --samples 4 --shared_pct 60 \
  --permuted_pct 50 --depth 5000 --chimera_share 0.2 --mivra_iters 3 \
  --mivra_nperiter 48 --mivra_divlo 85 --mivra_divhi 99 --randseed 2 \
  --output "$work/community.fa" --truthout "$work/truth.tsv" \
  --derepout "$work/derep.fa" --quiet

methods="consensus pooled per-sample"
# The pooled and per-sample lines of a score table: scope to unsure.
counts() { awk -F'\t' '$1 == "all" || $1 == "sample"' "$1" | cut -f1-7; }
for method in $methods; do
  Rscript --vanilla "$root/workflow/scripts/dada2_kept.R" "$work/derep.fa" \
    "$method" "$work/kept-$method.fa" "$work/nochim-$method.tsv" "$work/seqtab.tsv"
  "$mivra" --score "$work/kept-$method.fa" --score_as kept \
    --truth "$work/truth.tsv" --scoreout "$work/score-$method.tsv" --quiet >/dev/null
  "$mivra" --score "$work/nochim-$method.tsv" --truth "$work/truth.tsv" \
    --scoreout "$work/score-table-$method.tsv" --quiet >/dev/null
  cmp "$work/score-$method.tsv" "$work/score-table-$method.tsv" ||
    { echo "FAIL: $method: its sequence table scores otherwise than its FASTA"; exit 1; }
  "$mivra" --score "$work/nochim-$method.tsv" --score_denoised "$work/seqtab.tsv" \
    --truth "$work/truth.tsv" --scoreout "$work/score-piped-$method.tsv" --quiet >/dev/null
  [ "$(counts "$work/score-table-$method.tsv")" = "$(counts "$work/score-piped-$method.tsv")" ] ||
    { echo "FAIL: $method: the pipeline score of the tables differs from the plain one"; exit 1; }
  # lost_chimeras and lost_species, the 14th and 15th columns.
  awk -F'\t' '($1 == "all" || $1 == "sample") && ($14 != 0 || $15 != 0) { bad = 1 } END { exit bad }' \
    "$work/score-piped-$method.tsv" ||
    { echo "FAIL: $method: the pipeline score lost records the table was given"; exit 1; }
done

Rscript --vanilla - "$work" $methods <<'R'
args <- commandArgs(trailingOnly = TRUE)
work <- args[1]
methods <- args[-1]
fail <- function(...) { cat("FAIL:", ..., "\n"); quit(status = 1) }

fasta <- function(path) {
  lines <- readLines(path)
  head <- grepl("^>", lines)
  record <- cumsum(head)
  data.frame(label = sub("^>", "", lines[head]),
             seq = toupper(vapply(split(lines[!head], record[!head]), paste,
                                  "", collapse = "")),
             stringsAsFactors = FALSE)
}
truth <- read.delim(file.path(work, "truth.tsv"), quote = "",
                    colClasses = "character")
species <- unique(toupper(truth$sequence[truth$kind == "species"]))
derep <- fasta(file.path(work, "derep.fa"))
derep$sample <- sub(".*;sample=([^;]+).*", "\\1", derep$label)
derep$chimera <- !(derep$seq %in% species)

tallies <- list()
for (method in methods) {
  kept <- fasta(file.path(work, paste0("kept-", method, ".fa")))
  derep$kept <- derep$label %in% kept$label
  # One unit per sequence and sample: kept there when any of its records is.
  units <- aggregate(cbind(kept, chimera) ~ sample + seq, data = derep, FUN = any)
  ours <- do.call(rbind, lapply(split(units, units$sample), function(u)
    data.frame(bin = u$sample[1], tp = sum(u$chimera & !u$kept),
               fp = sum(!u$chimera & !u$kept), fn = sum(u$chimera & u$kept),
               tn = sum(!u$chimera & u$kept))))
  score <- read.delim(file.path(work, paste0("score-", method, ".tsv")),
                      colClasses = "character")
  theirs <- score[score$scope == "sample", c("bin", "tp", "fp", "fn", "tn")]
  ours <- ours[match(theirs$bin, ours$bin), ]
  if (nrow(theirs) != 4 || anyNA(ours$bin))
    fail(method, ": the score has samples", paste(theirs$bin, collapse = ", "))
  for (column in c("tp", "fp", "fn", "tn"))
    if (!identical(as.integer(theirs[[column]]), as.integer(ours[[column]])))
      fail(method, column, ": mivra", paste(theirs[[column]], collapse = " "),
           "but DADA2's table gives", paste(ours[[column]], collapse = " "))
  cat(method, "per sample (tp/fp/fn/tn):",
      paste(sprintf("%s %d/%d/%d/%d", ours$bin, ours$tp, ours$fp, ours$fn,
                    ours$tn), collapse = ", "), "\n")
  tallies[[method]] <- paste(unlist(ours[, -1]), collapse = " ")
}
if (length(unique(unlist(tallies))) != length(methods))
  fail("two methods gave the same per-sample counts")
cat("PASS\n")
R
