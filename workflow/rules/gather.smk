# All score files into one table, and the table into one page of figures.
rule gather:
    input:
        SCORES,
    output:
        OUT + "/grid.tsv",
    params:
        script=os.path.join(SCRIPTS, "gather.py"),
        root=OUT + "/cells",
    shell:
        "python3 {params.script} --root {params.root} --out {output} {input}"


rule report:
    input:
        OUT + "/grid.tsv",
    output:
        OUT + "/grid.html",
    params:
        script=os.path.join(SCRIPTS, "report.py"),
    shell:
        "python3 {params.script} {input} {output}"
