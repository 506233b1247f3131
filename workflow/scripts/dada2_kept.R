# Writes the sequences DADA2's removeBimeraDenovo keeps from a ;size=N FASTA
# taken as one sample, for one method (used by the workflow's DADA2 rule and
# by scripts/check-dada2.sh).
#   Rscript --vanilla dada2_kept.R derep.fa consensus|pooled kept.fa
suppressPackageStartupMessages(library(dada2))
args <- commandArgs(trailingOnly = TRUE)
derep <- args[1]
method <- args[2]
fasta <- args[3]

lines <- readLines(derep)
head <- grepl("^>", lines)
record <- cumsum(head)
labels <- sub("^>", "", lines[head])
seqs <- toupper(vapply(split(lines[!head], record[!head]), paste, "",
                       collapse = ""))
sizes <- as.integer(sub(".*;size=([0-9]+).*", "\\1", labels))
if (length(seqs) != length(labels) || anyNA(sizes))
  stop("not a ;size=N FASTA: ", derep)

table <- matrix(sizes, nrow = 1, dimnames = list("sample", seqs))
kept <- removeBimeraDenovo(table, method = method, verbose = FALSE)
keep <- seqs %in% colnames(kept)
writeLines(paste0(">", labels[keep], "\n", seqs[keep]), fasta)
cat(sprintf("%s: kept %d of %d sequences\n", method, sum(keep), length(seqs)))
