# The species file is prepared once; every cell simulates from it.
def prepare_options():
    prep = config.get("prepare", {}) or {}
    options = [f"--abmodel {prep.get('abmodel', 'uniform')}",
               f"--randseed {prep.get('randseed', 0)}"]
    if int(prep.get("sample", 0) or 0) > 0:
        options.append(f"--sample {int(prep['sample'])}")
    return " ".join(options)


rule prepare:
    input:
        reference=REFERENCE,
        mivra=MIVRA,
    output:
        species=OUT + "/species.fa",
        map=OUT + "/species-map.tsv",
    params:
        options=prepare_options(),
    log:
        OUT + "/logs/prepare.log",
    shell:
        "{input.mivra} --prepare {input.reference} --output {output.species}"
        " --mapout {output.map} {params.options} --log {log} > /dev/null 2>&1"


rule simulate:
    input:
        species=OUT + "/species.fa",
        mivra=MIVRA,
    output:
        community=CELL + "/community.fa",
        accepted=CELL + "/accepted.fa",
        truth=CELL + "/truth.tsv",
        derep=CELL + "/derep.fa",
    params:
        size=f"--mivra_iters {config['mivra_iters']} --mivra_nperiter {config['mivra_nperiter']}",
    log:
        CELL + "/simulate.log",
    shell:
        "{input.mivra} --input {input.species} --output {output.community}"
        " --accout {output.accepted} --truthout {output.truth}"
        " --depth {wildcards.depth} --derepout {output.derep}"
        " --chimera_share {wildcards.share}"
        " --mivra_divlo {wildcards.divlo} --mivra_divhi {wildcards.divhi}"
        " --randseed {wildcards.seed} {params.size} --log {log} > /dev/null 2>&1"
