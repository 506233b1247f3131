# DADA2 removeBimeraDenovo on the dereplicated reads, method consensus,
# pooled or per-sample; scored on the sequences it keeps. The ;sample= of
# each record makes the rows of the sequence table (one row on a cell of
# one sample, whose records carry none). Needs R with DADA2 (Debian:
# r-bioc-dada2), so it runs only when listed in the config.
DETECTORS["dada2_consensus"] = {"calls": "kept.fa", "score_as": "kept"}
DETECTORS["dada2_pooled"] = {"calls": "kept.fa", "score_as": "kept"}
DETECTORS["dada2_per_sample"] = {"calls": "kept.fa", "score_as": "kept"}


rule dada2:
    input:
        derep=CELL + "/derep.fa",
    output:
        CELL + "/dada2_{method}/kept.fa",
    wildcard_constraints:
        method="consensus|pooled|per_sample",
    params:
        script=os.path.join(SCRIPTS, "dada2_kept.R"),
        # A detector name takes no "-" (it is a folder and a column value of
        # the grid), DADA2's method name has one.
        method=lambda wildcards: wildcards.method.replace("_", "-"),
    log:
        CELL + "/dada2_{method}/dada2.log",
    shell:
        "Rscript --vanilla {params.script} {input.derep} {params.method}"
        " {output} > {log} 2>&1"
