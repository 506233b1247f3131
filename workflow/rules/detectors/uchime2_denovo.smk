# vsearch --uchime2_denovo on the cell's dereplicated reads (sizes in the labels).
DETECTORS["uchime2_denovo"] = {"calls": "calls.tsv"}


rule uchime2_denovo:
    input:
        derep=CELL + "/derep.fa",
    output:
        CELL + "/uchime2_denovo/calls.tsv",
    threads: config.get("vsearch_threads", 1)
    log:
        CELL + "/uchime2_denovo/vsearch.log",
    shell:
        "vsearch --uchime2_denovo {input.derep} --uchimeout {output}"
        " --threads {threads} > {log} 2>&1"
