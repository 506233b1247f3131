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


# A read pipeline's calls are about its denoised sequences, which need not be
# records of the truth: each is matched by its letters, exactly or within
# score_maxdiffs differences, and the chimeras the pipeline lost on the way
# are counted.
def pipeline_file(key):
    def path(wildcards):
        return READS.format(**wildcards) + f"/{wildcards.detector}/" + DETECTORS[wildcards.detector][key]
    return path


rule score_reads:
    input:
        calls=pipeline_file("calls"),
        denoised=pipeline_file("input"),
        truth=CELL + "/truth.tsv",
        mivra=MIVRA,
    output:
        READS + "/{detector}/score.tsv",
    params:
        score_as=score_as,
        maxdiffs=config.get("score_maxdiffs", 3),
    log:
        READS + "/{detector}/score.log",
    shell:
        "{input.mivra} --score {input.calls} {params.score_as}"
        " --score_denoised {input.denoised} --score_maxdiffs {params.maxdiffs}"
        " --truth {input.truth} --scoreout {output} > {log} 2>&1"
