# Writes the records DADA2's removeBimeraDenovo keeps from a ;size=N FASTA,
# for one method (used by the workflow's DADA2 rules and by
# scripts/check-dada2.sh). Records labelled ;sample=<name> (a mivra
# --samples derep) make one row of the sequence table per sample, as DADA2's
# makeSequenceTable would; without the field the file is one sample. A
# record is kept when its sequence keeps a count in its sample (per-sample
# zeroes a chimera in the samples that flag it, the other methods drop it
# everywhere).
# With a fourth argument, the table removeBimeraDenovo returns is written
# there too, as write.table writes it (tab-separated, samples in rows); with
# a fifth, the table it was given.
#   Rscript --vanilla dada2_kept.R derep.fa consensus|pooled|per-sample kept.fa [nochim.tsv [seqtab.tsv]]
suppressPackageStartupMessages(library(dada2))
args <- commandArgs(trailingOnly = TRUE)
if (!(length(args) %in% 3:5) ||
    !(args[2] %in% c("consensus", "pooled", "per-sample")))
  stop("usage: dada2_kept.R derep.fa consensus|pooled|per-sample kept.fa [nochim.tsv [seqtab.tsv]]")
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
samples <- ifelse(grepl(";sample=", labels),
                  sub(".*;sample=([^;]+).*", "\\1", labels), "sample")

rows <- unique(samples)
columns <- unique(seqs)
table <- matrix(0L, nrow = length(rows), ncol = length(columns),
                dimnames = list(rows, columns))
for (i in seq_along(seqs))
  table[samples[i], seqs[i]] <- table[samples[i], seqs[i]] + sizes[i]
kept <- removeBimeraDenovo(table, method = method, verbose = FALSE)
if (is.null(dim(kept)))  # one sample: DADA2 hands back a named vector
  kept <- matrix(kept, nrow = 1, dimnames = list(rows, names(kept)))
keep <- vapply(seq_along(seqs), function(i)
  seqs[i] %in% colnames(kept) && kept[samples[i], seqs[i]] > 0, TRUE)
writeLines(paste0(">", labels[keep], "\n", seqs[keep]), fasta)
if (length(args) >= 4) write.table(kept, args[4], sep = "\t")
if (length(args) == 5) write.table(table, args[5], sep = "\t")
cat(sprintf("%s: kept %d of %d records (%d samples)\n", method, sum(keep),
            length(seqs), length(rows)))
