# vsearch --uchime3_denovo on the cell's dereplicated reads (sizes in the labels).
DETECTORS["uchime3_denovo"] = {"calls": "calls.tsv"}


rule uchime3_denovo:
    input:
        derep=CELL + "/derep.fa",
    output:
        CELL + "/uchime3_denovo/calls.tsv",
    threads: config.get("vsearch_threads", 1)
    log:
        CELL + "/uchime3_denovo/vsearch.log",
    shell:
        "vsearch --uchime3_denovo {input.derep} --uchimeout {output}"
        " --threads {threads} > {log} 2>&1"
