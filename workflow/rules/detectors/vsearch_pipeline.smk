# The vsearch amplicon pipeline on the cell's FASTQ reads of one profile:
# merge pairs, --fastq_maxee 1, dereplicate, --cluster_unoise, then
# --uchime3_denovo on the denoised sequences (workflow/scripts/vsearch_pipeline.sh).
# Scored from its --uchimeout table, the letters of each call taken from the
# denoised sequences it read. On a cell of several samples it merges each
# sample's pair under the sample's name and pools them before filtering.
DETECTORS["vsearch_pipeline"] = {"calls": "calls.tsv", "input": "denoised.fa", "reads": True}


rule vsearch_pipeline:
    input:
        fastq_input,
    output:
        calls=READS + "/vsearch_pipeline/calls.tsv",
        denoised=READS + "/vsearch_pipeline/denoised.fa",
    params:
        dir=READS + "/vsearch_pipeline",
        script=os.path.join(SCRIPTS, "vsearch_pipeline.sh"),
    threads: config.get("vsearch_threads", 1)
    log:
        READS + "/vsearch_pipeline/vsearch.log",
    shell:
        "bash {params.script} {input} {params.dir} {threads} > {log} 2>&1"
