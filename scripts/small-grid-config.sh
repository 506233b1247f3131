# The small benchmark grid's Snakemake config, shared by scripts/run-grid.sh
# and scripts/run-grid-slurm.sh so the cluster run and the local run it is
# compared with cannot drift apart. Sourced, not run.
#
#   small_grid_config FILE MIVRA DIVHI ITERS
#
# 2 seeds x 2 identity windows (80-97 and 90-DIVHI), one chimera share and
# depth, vsearch --uchime_denovo and --uchime_ref, on data/species-100.fa
# with ITERS iterations of 64 attempts. DIVHI and ITERS are parameters so
# the rerun checks of run-grid.sh can change one value at a time.
small_grid_config() {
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
detectors: [uchime_denovo, uchime_ref]
vsearch_threads: 1
YAML
}
