#!/usr/bin/env bash
# DADA2's PacBio recipe (workflow/scripts/dada2_pacbio.R) on full-length 16S
# reads of a mock whose genomes carry several differing 16S copies, scored
# through the sequence tables it writes.
#
#   scripts/check-dada2-pacbio.sh [work_dir]
#
# --prepare cuts 4 real references to their 27F/1492R amplicons, primers
# trimmed, and gives each genome 2 to 4 copies (--copies); one run reads
# 600 molecules with PCR errors (the reads' only errors: error-free reads
# leave learnErrors nothing to learn). Each R1 read is cut where it runs
# into the adapter and written as a full-length read carries it: the 27F
# site before, the 1492R site (reverse complement) after, bases at Q93 but
# every fifth at a quality from 20 to 92, so that PacBioErrfun has both the
# Q93 column and a curve to fit. The recipe then runs on that folder, and
# mivra --score nochim.tsv --score_denoised seqtab.tsv scores it with exact
# matches only. Fails unless every species and copy read at least 40 times
# is an ASV with exactly its letters, no ASV is more than 3 letters from
# every record read, and the score's variant line counts every copy that
# became an ASV. Exits 77 (skipped) only when R or DADA2 is
# missing. MIVRA names the binary (default build/mivra).
set -euo pipefail

source "$(dirname "$0")/dada2-check-setup.sh"

rm -rf "$work/fq" "$work/hifi" "$work/dada2"
"$mivra" --prepare "$root/data/gold16s-first-half.fa" --primers full --trim_primers \
  --sample 4 --copies 2-4 --randseed 3 --output "$work/mock.fa" --quiet
"$mivra" --input "$work/mock.fa" --output "$work/community.fa" --truthout "$work/truth.tsv" \
  --depth 600 --fastqout "$work/fq" --seq_profile none --pcr_errors 2e-5 \
  --read_length 1600 --nopaired --chimera_share 0.1 --mivra_iters 2 \
  --mivra_nperiter 10 --randseed 1 --quiet
mkdir -p "$work/hifi"
gzip -dc "$work"/fq/*_R1_001.fastq.gz | awk '
  BEGIN { fwd = "AGAGTTTGATCATGGCTCAG"; rev = "AAGTCGTAACAAGGTAACCG" }
  NR % 4 == 1 { name = $0 }
  NR % 4 == 2 {
    cut = index($0, "AGATCGGAAGAGC")
    seq = fwd (cut ? substr($0, 1, cut - 1) : $0) rev
    qual = ""
    for (i = 1; i <= length(seq); i++)
      qual = qual (i % 5 ? "~" : sprintf("%c", 33 + 20 + (i * 7) % 73))
    print name; print seq; print "+"; print qual
  }' | gzip > "$work/hifi/mock_R1.fastq.gz"
Rscript --vanilla "$root/workflow/scripts/dada2_pacbio.R" "$work/hifi" "$work/dada2" \
  > "$work/dada2.log" 2>&1 ||
  { tail -20 "$work/dada2.log"; echo "FAIL: the DADA2 PacBio recipe failed"; exit 1; }
"$mivra" --score "$work/dada2/nochim.tsv" --score_denoised "$work/dada2/seqtab.tsv" \
  --score_maxdiffs 0 --truth "$work/truth.tsv" --scoreout "$work/score.tsv" \
  --quiet > /dev/null

Rscript --vanilla - "$work" <<'R'
work <- commandArgs(trailingOnly = TRUE)[1]
fail <- function(...) { cat("FAIL:", ..., "\n"); quit(status = 1) }
truth <- read.delim(file.path(work, "truth.tsv"), quote = "", colClasses = "character",
                    na.strings = character())
truth$sequence <- toupper(truth$sequence)
seqtab <- as.matrix(read.delim(file.path(work, "dada2", "seqtab.tsv"), check.names = FALSE))
asvs <- toupper(colnames(seqtab))
read <- truth[truth$reads != "NA", ]
abundant <- read[as.integer(read$reads) >= 40 & read$kind == "species", ]
copies <- sum(abundant$made_from != "NA")
if (nrow(abundant) < 6 || copies < 2)
  fail("too few species and copies read 40 times:", nrow(abundant), copies)
missing <- abundant$label[!(abundant$sequence %in% asvs)]
if (length(missing)) fail("no exact ASV for", paste(missing, collapse = ", "))
far <- sapply(asvs, function(a)
  min(adist(a, read$sequence, costs = list(ins = 1, del = 1, sub = 1))))
if (any(far > 3)) fail(sum(far > 3), "ASVs more than 3 letters from every record read")
score <- read.delim(file.path(work, "score.tsv"), colClasses = "character")
# Every copy that reached the detector is scored as a variant species,
# never as a chimera.
line <- score[score$scope == "species" & score$bin == "variant", ]
scored <- sum(as.integer(unlist(line[c("tp", "fp", "fn", "tn", "unsure")])))
reached <- sum(read$kind == "species" & read$made_from != "NA" &
               as.integer(read$reads) > 0 & read$sequence %in% asvs)
if (nrow(line) != 1 || scored != reached)
  fail("the score's variant line counts", scored, "copies, but", reached, "reached DADA2")
cat(nrow(abundant), "species and copies read 40 times or more, all exact ASVs;",
    length(asvs), "ASVs\n")
cat("PASS\n")
R
