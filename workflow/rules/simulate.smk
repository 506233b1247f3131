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
        species=OUT + "/species-{primers}.fa",
        map=OUT + "/species-{primers}-map.tsv",
    params:
        options=prepare_options,
    log:
        OUT + "/logs/prepare-{primers}.log",
    shell:
        "{input.mivra} --prepare {input.reference} --output {output.species}"
        " --mapout {output.map} {params.options} --log {log} > /dev/null 2>&1"


# Hard non-chimeras (fake models, variant strains) are added to a prepared
# species file by a second --prepare on it, its abundances kept (--abmodel
# file, from the ab= of each label), so that every preset of one primer
# pair holds the same species, in the same order, with the made ones after
# them (one --prepare with both would draw the abundances anew).
rule prepare_hard:
    input:
        species=OUT + "/species-{primers}.fa",
        mivra=MIVRA,
    output:
        species=OUT + "/species-{primers}{hard}.fa",
        map=OUT + "/species-{primers}{hard}-map.tsv",
        abundances=OUT + "/species-{primers}{hard}-ab.tsv",
    wildcard_constraints:
        hard=r"-[A-Za-z0-9]+",
    params:
        options=lambda wildcards: HARD_PRESETS[wildcards.hard[1:]],
        randseed=(config.get("prepare", {}) or {}).get("randseed", 0),
    log:
        OUT + "/logs/prepare-{primers}{hard}.log",
    shell:
        "awk '/^>/ {{ w = substr($1, 2); a = w; sub(\"^[^/]*/ab=\", \"\", a);"
        " sub(\"/.*\", \"\", a); print w \"\\t\" a }}' {input.species}"
        " > {output.abundances}"
        " && {input.mivra} --prepare {input.species} --output {output.species}"
        " --mapout {output.map} --abmodel file --abfile {output.abundances}"
        " --randseed {params.randseed} {params.options} --log {log} > /dev/null 2>&1"


# The simulation's own options, the same for the cell and for its reads.
# The size goes in as a parameter, so that changing it reruns the jobs; so
# do the samples' settings, which enter only the cells of several samples.
SIM_OPTIONS = (
    " --depth {wildcards.depth} --chimera_share {wildcards.share}"
    " --mivra_divlo {wildcards.divlo} --mivra_divhi {wildcards.divhi}"
    " --randseed {wildcards.seed} {params.size}{params.axes}")
SIM_SIZE = f"--mivra_iters {config['mivra_iters']} --mivra_nperiter {config['mivra_nperiter']}"


def axis_options(wildcards):
    """The options of the samples and read_accepted axes; empty at their
    defaults, so a cell of before these axes runs the command it ran."""
    options = ""
    if wildcards.samples:
        options += (f" --samples {wildcards.samples[len('-samples'):]}"
                    f" --shared_pct {num(config.get('shared_pct', 100))}"
                    f" --permuted_pct {num(config.get('permuted_pct', 0))}")
    if wildcards.readacc:
        options += " --read_accepted"
    return options


# The iterations' rules match only cells without a tube; their commands are
# those of before the cycle engine, so a grid run then has nothing to redo.
# The empty text is written as a regex: a bare "" constrains nothing.
EMPTY = r"(?:)"
TUBE = r"-cycles\d+-[a-z0-9_]+"


rule simulate:
    input:
        species=SPECIES,
        mivra=MIVRA,
    output:
        community=CELL + "/community.fa",
        accepted=CELL + "/accepted.fa",
        truth=CELL + "/truth.tsv",
        derep=CELL + "/derep.fa",
    wildcard_constraints:
        pcr=EMPTY,
    params:
        size=SIM_SIZE,
        axes=axis_options,
    log:
        CELL + "/simulate.log",
    shell:
        "{input.mivra} --input {input.species} --output {output.community}"
        " --accout {output.accepted} --truthout {output.truth}"
        " --derepout {output.derep}" + SIM_OPTIONS +
        " --log {log} > /dev/null 2>&1"


# A tube of the cycle engine: its depth, seed and samples, and its cycles
# and polymerase; it refuses the iterations' window, share and size,
# --read_accepted and --accout (it has no accepted chimeras), so the
# window and share of its path are placeholders never passed.
TUBE_OPTIONS = (
    " --depth {wildcards.depth} --pcr_model cycles {params.tube}"
    " --randseed {wildcards.seed}{params.axes}")


def tube_options(wildcards):
    cycles, polymerase = cycles_of(wildcards.pcr)
    return f"--pcr_cycles {cycles} --polymerase {polymerase}"


rule simulate_cycles:
    input:
        species=SPECIES,
        mivra=MIVRA,
    output:
        community=CELL + "/community.fa",
        truth=CELL + "/truth.tsv",
        derep=CELL + "/derep.fa",
    wildcard_constraints:
        pcr=TUBE,
    params:
        tube=tube_options,
        axes=axis_options,
    log:
        CELL + "/simulate.log",
    shell:
        "{input.mivra} --input {input.species} --output {output.community}"
        " --truthout {output.truth} --derepout {output.derep}" + TUBE_OPTIONS +
        " --log {log} > /dev/null 2>&1"


# The cell's reads as paired FASTQ with one sequencing profile's errors: the
# cell's simulation run again with --fastqout. The sequencing options leave
# the simulation and its truth table as they were, which the cmp checks:
# the reads belong to the cell's truth.
# Each profile reads its instrument's cycles unless the config sets them.
READ_LENGTH_OPTION = (
    f" --read_length {config['read_length']}" if config.get("read_length") else ""
)
def sequence_command(simulation, accepted):
    """The reads run of a cell simulated with these options; the accepted
    chimeras, which only the iterations have, are written and thrown away."""
    accepted_tmp = " {params.dir}/accepted.tmp.fa" if accepted else ""
    return (
        "{input.mivra} --input {input.species} --output {params.dir}/community.tmp.fa"
        + (" --accout" + accepted_tmp if accepted else "") +
        " --truthout {params.dir}/truth.tmp.tsv" + simulation +
        " --fastqout {params.dir}/fastq --seq_profile {wildcards.profile}"
        "{params.read_length} --readtruth {output.readtruth}"
        " --log {log} > /dev/null 2>&1"
        " && cmp {params.dir}/truth.tmp.tsv {input.truth}"
        " && rm {params.dir}/community.tmp.fa" + accepted_tmp +
        " {params.dir}/truth.tmp.tsv")


SEQUENCE = sequence_command(SIM_OPTIONS, accepted=True)
SEQUENCE_TUBE = sequence_command(TUBE_OPTIONS, accepted=False)


rule sequence:
    input:
        species=SPECIES,
        truth=CELL + "/truth.tsv",
        mivra=MIVRA,
    output:
        r1=READS + "/fastq/mivra_S1_L001_R1_001.fastq.gz",
        r2=READS + "/fastq/mivra_S1_L001_R2_001.fastq.gz",
        readtruth=READS + "/readtruth.tsv.gz",
    wildcard_constraints:
        samples=EMPTY,
        pcr=EMPTY,
    params:
        size=SIM_SIZE,
        axes=axis_options,
        dir=READS,
        read_length=READ_LENGTH_OPTION,
    log:
        READS + "/sequence.log",
    shell:
        SEQUENCE


# Several samples: one pair of FASTQ files per sample, named after it and
# its place (<sample>_S<k>_L001_R1_001.fastq.gz), so the folder is the
# rule's output; the read truth holds every sample's reads.
rule sequence_samples:
    input:
        species=SPECIES,
        truth=CELL + "/truth.tsv",
        mivra=MIVRA,
    output:
        fastq=directory(READS + "/fastq"),
        readtruth=READS + "/readtruth.tsv.gz",
    wildcard_constraints:
        samples=r"-samples\d+",
        pcr=EMPTY,
    params:
        size=SIM_SIZE,
        axes=axis_options,
        dir=READS,
        read_length=READ_LENGTH_OPTION,
    log:
        READS + "/sequence.log",
    shell:
        SEQUENCE


# The reads of a tube's cell, of one sample and of several.
rule sequence_cycles:
    input:
        species=SPECIES,
        truth=CELL + "/truth.tsv",
        mivra=MIVRA,
    output:
        r1=READS + "/fastq/mivra_S1_L001_R1_001.fastq.gz",
        r2=READS + "/fastq/mivra_S1_L001_R2_001.fastq.gz",
        readtruth=READS + "/readtruth.tsv.gz",
    wildcard_constraints:
        samples=EMPTY,
        pcr=TUBE,
    params:
        tube=tube_options,
        axes=axis_options,
        dir=READS,
        read_length=READ_LENGTH_OPTION,
    log:
        READS + "/sequence.log",
    shell:
        SEQUENCE_TUBE


rule sequence_samples_cycles:
    input:
        species=SPECIES,
        truth=CELL + "/truth.tsv",
        mivra=MIVRA,
    output:
        fastq=directory(READS + "/fastq"),
        readtruth=READS + "/readtruth.tsv.gz",
    wildcard_constraints:
        samples=r"-samples\d+",
        pcr=TUBE,
    params:
        tube=tube_options,
        axes=axis_options,
        dir=READS,
        read_length=READ_LENGTH_OPTION,
    log:
        READS + "/sequence.log",
    shell:
        SEQUENCE_TUBE
