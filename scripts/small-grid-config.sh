# The small benchmark grid's Snakemake config, shared by scripts/run-grid.sh
# and scripts/run-grid-slurm.sh so the cluster run and the local run it is
# compared with cannot drift apart. Sourced, not run.
#
#   small_grid_config FILE MIVRA DIVHI ITERS [PROFILES]
#
# 2 seeds x 2 identity windows (80-97 and 90-DIVHI), one chimera share and
# depth, vsearch --uchime_denovo and --uchime_ref, on data/species-100.fa
# with ITERS iterations of 64 attempts. DIVHI and ITERS are parameters so
# the rerun checks of run-grid.sh can change one value at a time. With
# PROFILES (sequencing profiles, a YAML list's items: "miseq250" or
# "miseq250, none") the grid also cuts V4 amplicons, and on their cells runs
# the vsearch read pipeline on FASTQ reads of each profile.
small_grid_config() {
  # Every axis is written out: Snakemake merges this file over
  # workflow/config.yaml, whose values would fill any key left out.
  local pipelines="primers: [none]
same_references: false"
  if [ -n "${5:-}" ]; then
    pipelines="primers: [none, V4]
same_references: false
seq_profiles: [$5]
read_length: 250
pipeline_primers: [V4]
score_maxdiffs: 3"
  fi
  cat > "$1" <<YAML
mivra: $2
reference: data/species-100.fa
outdir: grid
prepare: {abmodel: lognormal, randseed: 1, sample: 0}
seeds: [1, 2]
windows:
  - {divlo: 80, divhi: 97}
  - {divlo: 90, divhi: $3}
chimera_shares: [0.1]
depths: [20000]
mivra_iters: $4
mivra_nperiter: 64
detectors: [uchime_denovo, uchime_ref${5:+, vsearch_pipeline}]
vsearch_threads: 1
YAML
  printf '%s\n' "$pipelines" >> "$1"
}
