# The species file is prepared once per primer pair; every cell simulates
# from it.
def prepare_options(wildcards):
    prep = config.get("prepare", {}) or {}
    options = [f"--abmodel {prep.get('abmodel', 'uniform')}",
               f"--randseed {prep.get('randseed', 0)}"]
    if int(prep.get("sample", 0) or 0) > 0:
        options.append(f"--sample {int(prep['sample'])}")
    if wildcards.primers != "none":
        options.append(f"--primers {wildcards.primers}")
    return " ".join(options)


# With same_references, only the references every primer pair amplifies
# (each into an amplicon of its own), so that the pairs compare detectors on
# the same species.
CUT_PAIRS = [p for p in PRIMERS if p != "none"]
SAME_REFERENCES = bool(config.get("same_references", False)) and len(CUT_PAIRS) > 0


rule common_references:
    input:
        reference=REFERENCE,
        mivra=MIVRA,
    output:
        OUT + "/references-common.fa",
    params:
        script=os.path.join(SCRIPTS, "common_references.py"),
        work=OUT + "/common-references",
        pairs=" ".join(CUT_PAIRS),
    log:
        OUT + "/logs/common-references.log",
    shell:
        "python3 {params.script} --mivra {input.mivra} --reference {input.reference}"
        " --out {output} --work {params.work} {params.pairs} > {log} 2>&1"


rule prepare:
    input:
        reference=OUT + "/references-common.fa" if SAME_REFERENCES else REFERENCE,
        mivra=MIVRA,
    output:
        species=SPECIES,
        map=OUT + "/species-{primers}-map.tsv",
    params:
        options=prepare_options,
    log:
        OUT + "/logs/prepare-{primers}.log",
    shell:
        "{input.mivra} --prepare {input.reference} --output {output.species}"
        " --mapout {output.map} {params.options} --log {log} > /dev/null 2>&1"


# The simulation's own options, the same for the cell and for its reads.
# The size goes in as a parameter, so that changing it reruns the jobs.
SIM_OPTIONS = (
    " --depth {wildcards.depth} --chimera_share {wildcards.share}"
    " --mivra_divlo {wildcards.divlo} --mivra_divhi {wildcards.divhi}"
    " --randseed {wildcards.seed} {params.size}")
SIM_SIZE = f"--mivra_iters {config['mivra_iters']} --mivra_nperiter {config['mivra_nperiter']}"


rule simulate:
    input:
        species=SPECIES,
        mivra=MIVRA,
    output:
        community=CELL + "/community.fa",
        accepted=CELL + "/accepted.fa",
        truth=CELL + "/truth.tsv",
        derep=CELL + "/derep.fa",
    params:
        size=SIM_SIZE,
    log:
        CELL + "/simulate.log",
    shell:
        "{input.mivra} --input {input.species} --output {output.community}"
        " --accout {output.accepted} --truthout {output.truth}"
        " --derepout {output.derep}" + SIM_OPTIONS +
        " --log {log} > /dev/null 2>&1"


# The cell's reads as paired FASTQ with one sequencing profile's errors: the
# cell's simulation run again with --fastqout. The sequencing options leave
# the simulation and its truth table as they were, which the cmp checks:
# the reads belong to the cell's truth.
rule sequence:
    input:
        species=SPECIES,
        truth=CELL + "/truth.tsv",
        mivra=MIVRA,
    output:
        r1=READS + "/fastq/mivra_S1_L001_R1_001.fastq.gz",
        r2=READS + "/fastq/mivra_S1_L001_R2_001.fastq.gz",
        readtruth=READS + "/readtruth.tsv.gz",
    params:
        size=SIM_SIZE,
        dir=READS,
        read_length=config.get("read_length", 250),
    log:
        READS + "/sequence.log",
    shell:
        "{input.mivra} --input {input.species} --output {params.dir}/community.tmp.fa"
        " --accout {params.dir}/accepted.tmp.fa --truthout {params.dir}/truth.tmp.tsv"
        + SIM_OPTIONS +
        " --fastqout {params.dir}/fastq --seq_profile {wildcards.profile}"
        " --read_length {params.read_length} --readtruth {output.readtruth}"
        " --log {log} > /dev/null 2>&1"
        " && cmp {params.dir}/truth.tmp.tsv {input.truth}"
        " && rm {params.dir}/community.tmp.fa {params.dir}/accepted.tmp.fa"
        " {params.dir}/truth.tmp.tsv"
