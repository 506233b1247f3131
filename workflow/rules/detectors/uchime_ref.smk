# vsearch --uchime_ref: the accepted chimeras (those the window kept out of
# the community) against the species they were made from.
DETECTORS["uchime_ref"] = {"calls": "calls.tsv", "needs_accepted": True}


rule uchime_ref:
    input:
        accepted=CELL + "/accepted.fa",
        species=SPECIES,
    output:
        CELL + "/uchime_ref/calls.tsv",
    threads: config.get("vsearch_threads", 1)
    log:
        CELL + "/uchime_ref/vsearch.log",
    shell:
        "vsearch --uchime_ref {input.accepted} --db {input.species}"
        " --uchimeout {output} --threads {threads} > {log} 2>&1"
