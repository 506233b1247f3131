# DADA2 removeBimeraDenovo on the dereplicated reads as a one-sample table,
# method consensus or pooled; scored on the sequences it keeps. Needs R with
# DADA2 (Debian: r-bioc-dada2), so it runs only when listed in the config.
DETECTORS["dada2_consensus"] = {"calls": "kept.fa", "score_as": "kept"}
DETECTORS["dada2_pooled"] = {"calls": "kept.fa", "score_as": "kept"}


rule dada2:
    input:
        derep=CELL + "/derep.fa",
    output:
        CELL + "/dada2_{method}/kept.fa",
    wildcard_constraints:
        method="consensus|pooled",
    params:
        script=os.path.join(SCRIPTS, "dada2_kept.R"),
    log:
        CELL + "/dada2_{method}/dada2.log",
    shell:
        "Rscript --vanilla {params.script} {input.derep} {wildcards.method}"
        " {output} > {log} 2>&1"
