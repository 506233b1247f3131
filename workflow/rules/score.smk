# Every detector's calls are scored against the cell's truth table.
def calls_file(wildcards):
    return CELL.format(**wildcards) + f"/{wildcards.detector}/" + DETECTORS[wildcards.detector]["calls"]


def score_as(wildcards):
    kind = DETECTORS[wildcards.detector].get("score_as")
    return f"--score_as {kind}" if kind else ""


rule score:
    input:
        calls=calls_file,
        truth=CELL + "/truth.tsv",
        mivra=MIVRA,
    output:
        CELL + "/{detector}/score.tsv",
    params:
        score_as=score_as,
    log:
        CELL + "/{detector}/score.log",
    shell:
        "{input.mivra} --score {input.calls} {params.score_as}"
        " --truth {input.truth} --scoreout {output} > {log} 2>&1"
