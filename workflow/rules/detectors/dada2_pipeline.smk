# The DADA2 amplicon pipeline on the cell's FASTQ reads of one profile:
# filterAndTrim, learnErrors, dada, mergePairs, makeSequenceTable,
# removeBimeraDenovo (workflow/scripts/dada2_pipeline.R). Scored through
# its sequence tables, the one removeBimeraDenovo returned out of the one it
# read, so each sample is scored on what DADA2 made and kept in it.
# learnErrors finds no error rates in error-free reads (it stops with "Error
# matrix is NULL"), so the pipeline skips the profile none. Needs R with
# DADA2 (Debian: r-bioc-dada2), so it runs only when listed. On a cell of
# several samples each sample's pair is a row of the sequence table.
DETECTORS["dada2_pipeline"] = {"calls": "nochim.tsv", "input": "seqtab.tsv",
                               "reads": True, "needs_errors": True}


rule dada2_pipeline:
    input:
        fastq_input,
    output:
        kept=READS + "/dada2_pipeline/kept.fa",
        denoised=READS + "/dada2_pipeline/denoised.fa",
        nochim=READS + "/dada2_pipeline/nochim.tsv",
        seqtab=READS + "/dada2_pipeline/seqtab.tsv",
    params:
        fastq=READS + "/fastq",
        dir=READS + "/dada2_pipeline",
        script=os.path.join(SCRIPTS, "dada2_pipeline.R"),
        trunc=" ".join(str(n) for n in config.get("dada2_trunc_len", [0, 0])),
    threads: config.get("dada2_threads", 1)
    log:
        READS + "/dada2_pipeline/dada2.log",
    shell:
        "Rscript --vanilla {params.script} {params.fastq} {params.dir} {threads}"
        " {params.trunc} > {log} 2>&1"
