#!/usr/bin/env bash
# Runs the small benchmark grid on a one-node SLURM cluster on this machine
# and checks it gives the table the same grid gives locally.
#
#   scripts/run-grid-slurm.sh [out_dir]      (default out/grid-slurm)
#
# Installs slurm-wlm and munge (and snakemake, vsearch) when missing, writes
# a cluster of this machine (one node with its cores and memory, one
# partition, no accounting) into out_dir/cluster, and starts munged,
# slurmctld and slurmd with their own ports, pid and log files there and
# their sockets and state in a runtime folder munged's user can reach
# (scripts/slurm-cluster.sh). Then, in out_dir:
#  - slurm/: the grid of scripts/small-grid-config.sh through
#    `snakemake --profile workflow/profiles/slurm`, partition and limits
#    given on the command line; every job but the local rules must have run
#    as a SLURM job with that partition, time and memory;
#  - local/: the same grid with `snakemake --cores 2`; both grid.tsv must be
#    equal byte for byte;
#  - fail/: a grid whose binary always fails, and cancelled/: one whose
#    jobs SLURM cancels: each must fail after one retry, with the SLURM log
#    of the last attempt named.
# Every daemon it started is stopped by the process id it recorded, and its
# state removed, also when a step fails or the script is interrupted; the
# logs stay in out_dir/cluster/logs. Exits 77 (skipped) only when the
# daemons cannot start here (not root, or a daemon dies or never gets
# ready: its log is shown). MIVRA names the binary (default build/mivra).
set -euo pipefail
umask 022

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out/grid-slurm}
mivra=${MIVRA:-$root/build/mivra}
. "$root/scripts/small-grid-config.sh"
. "$root/scripts/slurm-cluster.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
elapsed() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }'; }

# What the local cluster asks of every job, given on the command line so the
# profile stays as a user's site would have it. No partition is the default
# one, so a job that did not name it would be refused.
partition=grid
runtime_min=20
mem_mb=500

[ -x "$mivra" ] || fail "no mivra binary at $mivra (build it first)"
mivra=$(cd "$(dirname "$mivra")" && pwd)/$(basename "$mivra")
[ "$(id -u)" -eq 0 ] ||
  skip "slurmd must run as root (it starts each job as the user who" \
    "submitted it); run this as root"
install_missing slurmctld:slurm-wlm slurmd:slurm-wlm sbatch:slurm-wlm \
  munged:munge snakemake:snakemake vsearch:vsearch ||
  fail "could not install the packages above (scripts/install-deps.sh does)"

mkdir -p "$out"
out=$(cd "$out" && pwd)
cluster_init "$out/cluster"
# Daemons a previous run could not stop (killed with SIGKILL) hold the
# folders and keep their ports; its pid files name them.
cluster_stop

child=
canceller=
# On any exit: stop the grid, cancel its jobs, stop the daemons, remove
# their state. INT and TERM exit through here too.
on_exit() {
  local status=$?
  trap - EXIT INT TERM
  # Snakemake first, so it submits nothing more; the cluster then cancels
  # whatever it had submitted.
  if [ -n "$child" ] && alive "$child"; then
    echo "stopping snakemake ($child)" >&2
    kill -TERM "$child" 2>/dev/null || true
    wait_gone "$child" 5 || kill -KILL "$child" 2>/dev/null || true
  fi
  [ -z "$canceller" ] || kill "$canceller" 2>/dev/null || true
  cluster_stop
  exit "$status"
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a command in the background and waits for it, so that INT and TERM
# reach on_exit at once instead of after the command; its status is
# returned. With a limit (seconds, 0 for none) a command still running then
# is stopped (TERM, then KILL) and TIMED_OUT returned.
readonly TIMED_OUT=124
run_child() { # log file, limit, command...
  local log=$1 limit=$2 status=0 tries
  shift 2
  "$@" > "$log" 2>&1 &
  child=$!
  if ((limit > 0)); then
    tries=$((limit * 2))
    while alive "$child" && ((tries-- > 0)); do sleep 0.5; done
    if alive "$child"; then
      kill -TERM "$child"
      wait_gone "$child" 5 || kill -KILL "$child" 2>/dev/null || true
      wait "$child" 2>/dev/null || true
      child=
      return "$TIMED_OUT"
    fi
  fi
  wait "$child" || status=$?
  child=
  return "$status"
}

cluster_write_config "$partition"
cluster_start || skip "$cluster_why"
echo "cluster: node $(hostname -s) idle, partition $partition," \
  "controller port $cluster_ctld_port ($(elapsed "$cluster_started") s to start)"

# The snakemake command of a grid in a run folder, into cmd; run_child runs
# it as an external command, so the process it records is snakemake itself.
grid_cmd() { # run folder
  cmd=(snakemake -s "$root/workflow/Snakefile" --directory "$1"
       --configfile "$1/config.yaml")
}
slurm_grid_cmd() { # run folder
  grid_cmd "$1"
  cmd+=(--profile "$root/workflow/profiles/slurm"
        --default-resources "mem_mb=$mem_mb" "runtime=$runtime_min"
        "slurm_partition=$partition")
}

# The grid through SLURM.
slurm_dir=$out/slurm
rm -rf "$slurm_dir"
mkdir -p "$slurm_dir"
small_grid_config "$slurm_dir/config.yaml" "$mivra" 99 4
planned=$(cluster_jobs_planned "$slurm_dir")
start=$(date +%s.%N)
slurm_grid_cmd "$slurm_dir"
run_child "$slurm_dir/snakemake.log" 0 "${cmd[@]}" ||
  { tail -30 "$slurm_dir/snakemake.log" >&2
    fail "the grid failed on SLURM (log: $slurm_dir/snakemake.log)"; }
slurm_wall=$(elapsed "$start")
submitted=$(grep -c "with external jobid" "$slurm_dir/snakemake.log" || true)
cluster_check_jobs "$planned" "$submitted" "$runtime_min" "$mem_mb" ||
  fail "$cluster_why"
echo "SLURM grid: $slurm_wall s wall," \
  "$planned jobs ran on SLURM ($(cluster_rule_counts))"

# The same grid locally.
local_dir=$out/local
rm -rf "$local_dir"
mkdir -p "$local_dir"
small_grid_config "$local_dir/config.yaml" "$mivra" 99 4
start=$(date +%s.%N)
grid_cmd "$local_dir"
run_child "$local_dir/snakemake.log" 0 "${cmd[@]}" --cores 2 ||
  { tail -30 "$local_dir/snakemake.log" >&2
    fail "the local grid failed (log: $local_dir/snakemake.log)"; }
local_wall=$(elapsed "$start")
echo "local grid: $local_wall s wall (snakemake --cores 2)"
cmp "$local_dir/grid/grid.tsv" "$slurm_dir/grid/grid.tsv" ||
  fail "grid.tsv on SLURM differs from the local one"
echo "grid.tsv: $(($(wc -l < "$slurm_dir/grid/grid.tsv") - 1)) rows, equal byte for byte"

# Grids that fail on their first job (prepare). Each must run it twice on
# SLURM (restart-times: 1), both ending in the given state, then fail,
# naming the SLURM log of the last attempt, which holds the given text.
# A grid that misses a job's end would wait for ever: it gets this many
# seconds.
readonly FAILING_GRID_WAIT=300
failing_grid() { # name, stand-in for the binary, SLURM state, text
  local dir=$out/$1 before ended named
  rm -rf "$dir"
  mkdir -p "$dir"
  small_grid_config "$dir/config.yaml" "$2" 99 4
  before=$(cluster_jobs_done | grep -c . || true)
  slurm_grid_cmd "$dir"
  local status=0
  run_child "$dir/snakemake.log" "$FAILING_GRID_WAIT" "${cmd[@]}" || status=$?
  [ "$status" -ne 0 ] || fail "$1: the grid succeeded on SLURM"
  [ "$status" -ne "$TIMED_OUT" ] ||
    fail "$1: the grid still ran after $FAILING_GRID_WAIT s ($dir/snakemake.log)"
  ended=$(cluster_jobs_done | tail -n +"$((before + 1))")
  # The job is named after its rule and wildcards: the one species file,
  # of whole references (primers "none").
  [ "$(grep -c "Name=prepare-none JobState=$3 " <<< "$ended")" -eq 2 ] &&
    [ "$(wc -l <<< "$ended")" -eq 2 ] ||
    fail "$1: not 2 prepare jobs ending $3 on SLURM: $ended"
  named=$(sed -n 's/.* its log: //p' "$dir/snakemake.log" | tail -n 1)
  [ -n "$named" ] ||
    fail "$1: the grid's log names no SLURM log ($dir/snakemake.log)"
  [ -f "$named" ] && grep -q "$4" "$named" ||
    fail "$1: the named SLURM log $named does not hold '$4'"
  echo "$1: 2 attempts ended $3, the grid failed naming $named"
}

# A job that fails by itself.
failing_grid fail /bin/false FAILED "Error in rule prepare"

# A job SLURM ends (here scancel; a time limit or a lost node alike) never
# reports back itself: slurm-status.py must see it, or Snakemake waits for
# ever. The stand-in binary hangs; every job that starts is cancelled.
hang=$out/hang.sh
printf '#!/bin/sh\nexec sleep 600\n' > "$hang"
chmod +x "$hang"
cancel_started_jobs() {
  local running
  while sleep 0.5; do
    running=$(squeue -h -t RUNNING -o %i)
    [ -z "$running" ] || scancel $running
  done
}
cancel_started_jobs &
canceller=$!
failing_grid cancelled "$hang" CANCELLED "CANCELLED AT"
kill "$canceller"
wait "$canceller" 2>/dev/null || true
canceller=

echo "PASS"
