#!/usr/bin/env bash
# Interrupts scripts/run-grid-slurm.sh while SLURM runs a job of its grid
# and checks that nothing of the cluster is left: none of the daemons it
# recorded runs, no process works in its folder (a job), and the state is
# removed. The run's folder lies in a folder only its owner may enter
# (0700), as a home folder or a `mktemp -d` folder is.
#
#   tests/slurm/interrupt.sh out_dir     (the run goes to out_dir/grid)
#
# Exits 77 (skipped) when the script skips, with its message.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: interrupt.sh out_dir}
# Seconds for the first job to start (the daemons, a dry run and the
# packages when missing) and for the script to clean up once interrupted.
readonly START_WAIT=900
readonly STOP_WAIT=120

fail() { echo "FAIL: $*" >&2; exit 1; }
alive() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${s:0:1}" != Z ]; }

rm -rf "$out"
mkdir -p "$out/grid"
chmod 0700 "$out"
out=$(cd "$out/grid" && pwd)
"$root/scripts/run-grid-slurm.sh" "$out" > "$out/run.log" 2>&1 &
script=$!
# A job runs once its SLURM log exists (slurmstepd opens it at the start).
tries=$((START_WAIT * 5))
until [ -n "$(find "$out/slurm/slurm-logs" -name '*.log' 2>/dev/null)" ]; do
  if ! alive "$script"; then
    status=0
    wait "$script" || status=$?
    cat "$out/run.log"
    [ "$status" -eq 77 ] && exit 77
    fail "the script ended ($status) before a SLURM job started"
  fi
  if ((tries-- <= 0)); then
    kill -TERM "$script"
    fail "no SLURM job started in $START_WAIT s"
  fi
  sleep 0.2
done
pids=$(cat "$out"/cluster/pids/*.pid)
[ "$(wc -w <<< "$pids")" -eq 3 ] || fail "expected 3 recorded daemons, found: $pids"

kill -TERM "$script"
tries=$((STOP_WAIT * 5))
while alive "$script" && ((tries-- > 0)); do sleep 0.2; done
alive "$script" && fail "the script still runs $STOP_WAIT s after TERM"
status=0
wait "$script" || status=$?
cat "$out/run.log"
[ "$status" -eq 143 ] || fail "the interrupted script exited $status, not 143"
for pid in $pids; do
  ! alive "$pid" ||
    fail "daemon $pid ($(tr '\0' ' ' < "/proc/$pid/cmdline")) still runs"
done
for cwd in /proc/[0-9]*/cwd; do
  case $(readlink "$cwd" 2>/dev/null) in
    "$out"/*) fail "process ${cwd//[^0-9]/} still works in $out" ;;
  esac
done
. "$root/scripts/slurm-cluster.sh"
cluster_init "$out/cluster"
[ ! -e "$cluster_state" ] || fail "the cluster state $cluster_state is left"
echo "interrupted during a SLURM job: daemons $(echo $pids) stopped," \
  "no job left, state removed"
echo "PASS"
