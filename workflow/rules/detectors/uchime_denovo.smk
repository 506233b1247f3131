# vsearch --uchime_denovo on the cell's dereplicated reads (sizes in the labels).
DETECTORS["uchime_denovo"] = {"calls": "calls.tsv"}


rule uchime_denovo:
    input:
        derep=CELL + "/derep.fa",
    output:
        CELL + "/uchime_denovo/calls.tsv",
    threads: config.get("vsearch_threads", 1)
    log:
        CELL + "/uchime_denovo/vsearch.log",
    shell:
        "vsearch --uchime_denovo {input.derep} --uchimeout {output}"
        " --threads {threads} > {log} 2>&1"
