# A one-node SLURM cluster on this machine, for scripts/run-grid-slurm.sh.
# Sourced, not run. Everything lives under one folder:
#   etc/slurm.conf   the cluster (SLURM_CONF points here for every command)
#   pids/            the process ids this script started, one file each
#   logs/            the daemons' logs and the completed-jobs list (kept)
# but the daemons' runtime state (munged's socket and seed, slurmctld's
# state, slurmd's spool), which lives in a folder of its own under /run
# (MIVRA_SLURM_RUNTIME): munged runs as its own user, who cannot reach into
# a folder only its owner may enter, as a home folder or a `mktemp -d`
# folder is. It is removed by cluster_stop. (munged in the foreground logs
# to its standard error, logs/munged.out, which root opens for it.)
# The daemons run in the foreground of their own sessions, so the recorded
# process id is the daemon itself and a Ctrl-C meant for the grid does not
# reach them before the jobs are cancelled.

# Seconds to wait for each daemon to get ready, and for jobs and daemons to
# end when stopping.
readonly CLUSTER_READY_WAIT=60
readonly CLUSTER_STOP_WAIT=30
readonly MUNGE_KEY=/etc/munge/munge.key
readonly MUNGE_KEY_BYTES=1024
# Daemons in order of stopping: the node first, so no job starts while the
# controller goes.
readonly CLUSTER_DAEMONS="slurmd slurmctld munged"
readonly CLUSTER_RUNTIME_ROOT=${MIVRA_SLURM_RUNTIME:-/run}

# Installs the Debian package of every "command:package" whose command is
# missing (apt-get as root, else sudo). The lists are fetched only when the
# first try fails, as on a machine that never ran apt-get update.
install_missing() {
  local pair packages=() sudo_cmd=() apt
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || packages+=("${pair#*:}")
  done
  ((${#packages[@]} > 0)) || return 0
  mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
  echo "Installing: ${packages[*]}"
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  # Other apt-get runs on the machine hold the lock for a while; wait for it.
  apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive
       apt-get -o DPkg::Lock::Timeout=600)
  "${apt[@]}" install -y -q "${packages[@]}" ||
    { "${apt[@]}" update -q && "${apt[@]}" install -y -q "${packages[@]}"; }
}

cluster_init() { # folder
  mkdir -p "$1"
  cluster_dir=$(cd "$1" && pwd)
  # One runtime folder per cluster folder, so that a run finds the state a
  # killed run in the same folder left.
  cluster_state=$CLUSTER_RUNTIME_ROOT/mivra-slurm-$(printf '%s' "$cluster_dir" |
    cksum | cut -d' ' -f1)
  cluster_pids=$cluster_dir/pids
  cluster_logs=$cluster_dir/logs
  export SLURM_CONF=$cluster_dir/etc/slurm.conf
  mkdir -p "$cluster_dir/etc" "$cluster_pids" "$cluster_logs"
}

# Whether pid names a live process started with this cluster's folder or
# runtime folder on its command line (a recorded pid may since have been
# reused).
cluster_owns() { # pid
  [ -n "$1" ] && alive "$1" && [ -r "/proc/$1/cmdline" ] &&
    tr '\0' '\n' < "/proc/$1/cmdline" |
      grep -qF -e "$cluster_dir/" -e "$cluster_state/"
}

# Whether pid runs; a child of this shell that exited but was not waited for
# (a zombie) does not.
alive() { # pid
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state:0:1}" != Z ]
}

wait_gone() { # pid, seconds
  local tries=$(($2 * 10))
  while alive "$1" && ((tries-- > 0)); do sleep 0.1; done
  ! alive "$1"
}

# Cancels every job, stops the daemons this cluster recorded (TERM, then
# KILL after CLUSTER_STOP_WAIT seconds) and removes the state. Safe to call
# when nothing runs.
cluster_stop() {
  local name pid tries
  pid=$(cat "$cluster_pids/slurmctld.pid" 2>/dev/null || true)
  if cluster_owns "$pid"; then
    squeue -h -o %i 2>/dev/null | xargs -r scancel 2>/dev/null || true
    tries=$CLUSTER_STOP_WAIT
    while [ -n "$(squeue -h -o %i 2>/dev/null)" ] && ((tries-- > 0)); do sleep 1; done
  fi
  for name in $CLUSTER_DAEMONS; do
    pid=$(cat "$cluster_pids/$name.pid" 2>/dev/null || true)
    if cluster_owns "$pid"; then
      kill -TERM "$pid" 2>/dev/null || true
      wait_gone "$pid" "$CLUSTER_STOP_WAIT" || kill -KILL "$pid" 2>/dev/null || true
      wait_gone "$pid" 5 || echo "warning: $name ($pid) did not stop" >&2
      echo "stopped $name ($pid)"
    fi
    rm -f "$cluster_pids/$name.pid"
  done
  rm -rf "$cluster_state"
}

# Two ports free now on this machine, so that clusters of other runs (or a
# site's own slurmctld on 6817) do not collide with this one.
free_ports() {
  python3 -c 'import socket
socks = [socket.socket() for _ in range(2)]
for s in socks: s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in socks))'
}

cluster_write_config() { # partition
  local node cpus memory ports
  node=$(hostname -s)
  # slurmd's own view of the machine, so the node is never rejected for
  # claiming more than it has.
  cpus=$(slurmd -C 2>/dev/null | sed -n 's/.*CPUs=\([0-9]*\).*/\1/p')
  memory=$(slurmd -C 2>/dev/null | sed -n 's/.*RealMemory=\([0-9]*\).*/\1/p')
  cpus=${cpus:-$(nproc)}
  memory=${memory:-$(awk '/^MemTotal/ { print int($2 / 1024) }' /proc/meminfo)}
  read -r cluster_ctld_port cluster_node_port < <(free_ports)
  cluster_node=$node
  cluster_partition=$1
  cat > "$SLURM_CONF" <<CONF
# One node, this machine; written by scripts/slurm-cluster.sh.
ClusterName=mivra-grid
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$cluster_ctld_port
SlurmdPort=$cluster_node_port
# Root runs the daemons: slurmd must, to start jobs as their users.
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$cluster_state/munge/munge.socket
StateSaveLocation=$cluster_state/slurmctld
SlurmdSpoolDir=$cluster_state/slurmd
SlurmctldPidFile=$cluster_state/slurmctld/slurmctld.pid
SlurmdPidFile=$cluster_state/slurmd/slurmd.pid
SlurmctldLogFile=$cluster_logs/slurmctld.log
SlurmdLogFile=$cluster_logs/slurmd.log
# No cgroups (a container may not delegate them), no accounting database;
# completed jobs are listed in a text file instead.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$cluster_logs/jobs-completed.txt
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU_Memory
MpiDefault=none
SwitchType=switch/none
MailProg=/bin/true
ReturnToService=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
# Not the default partition: a job that does not name it is refused.
PartitionName=$1 Nodes=$node Default=NO MaxTime=INFINITE State=UP
CONF
}

# munged needs a key readable by its user alone; the package makes one, a
# bare machine may not have it.
ensure_munge_key() {
  [ -s "$MUNGE_KEY" ] && return 0
  mkdir -p "$(dirname "$MUNGE_KEY")"
  mungekey --create --keyfile="$MUNGE_KEY" 2>/dev/null ||
    dd if=/dev/urandom of="$MUNGE_KEY" bs="$MUNGE_KEY_BYTES" count=1 status=none
  chown munge:munge "$MUNGE_KEY"
  chmod 0400 "$MUNGE_KEY"
}

# Starts a daemon in its own session and records its process id.
start_daemon() { # name, command...
  local name=$1
  shift
  setsid "$@" > "$cluster_logs/$name.out" 2>&1 < /dev/null &
  echo $! > "$cluster_pids/$name.pid"
}

# Waits until the check succeeds; fails, with cluster_why set, when the
# daemon died or the time ran out.
await() { # daemon name, what it waits for, check command...
  local name=$1 what=$2 pid tries=$((CLUSTER_READY_WAIT * 5))
  shift 2
  pid=$(cat "$cluster_pids/$name.pid")
  until "$@" >/dev/null 2>&1; do
    if ! alive "$pid" || ((tries-- <= 0)); then
      cluster_why="$name $( (alive "$pid" && echo "never got $what") ||
        echo "exited") on this machine; its last lines ($cluster_logs):
$(tail -n 8 "$cluster_logs/$name.out" "$cluster_logs/$name.log" 2>/dev/null)"
      return 1
    fi
    sleep 0.2
  done
}

munge_ok() { munge -n -S "$cluster_state/munge/munge.socket" |
  unmunge -S "$cluster_state/munge/munge.socket"; }
node_idle() { [ "$(sinfo -h -N -n "$cluster_node" -o %T)" = idle ]; }

# Starts munged, slurmctld and slurmd and waits until the node is idle.
# Fails with the reason in cluster_why.
cluster_start() {
  cluster_started=$(date +%s.%N)
  cluster_why=
  ensure_munge_key
  rm -rf "$cluster_state" "$cluster_logs"/*
  mkdir -p "$CLUSTER_RUNTIME_ROOT"
  mkdir -m 0755 "$cluster_state"
  mkdir -p "$cluster_state/munge" "$cluster_state/slurmctld" "$cluster_state/slurmd"
  # munged runs as its own user and insists its socket folder is its own.
  chown munge:munge "$cluster_state/munge"
  start_daemon munged setpriv --reuid=munge --regid=munge --init-groups \
    munged --foreground --socket="$cluster_state/munge/munge.socket" \
    --key-file="$MUNGE_KEY" --pid-file="$cluster_state/munge/munged.pid" \
    --seed-file="$cluster_state/munge/munged.seed" \
    --log-file="$cluster_state/munge/munged.log"
  await munged "its socket working" munge_ok || return 1
  start_daemon slurmctld slurmctld -D -f "$SLURM_CONF"
  await slurmctld "an answer to scontrol ping" scontrol ping || return 1
  start_daemon slurmd slurmd -D -f "$SLURM_CONF"
  await slurmd "its node idle" node_idle || return 1
}

# The jobs a run would send to SLURM: a dry run's job count, less the rules
# the workflow runs locally.
cluster_jobs_planned() { # run folder
  local locals
  locals=$(sed -n 's/^localrules:\(.*\)/\1/p' "$root/workflow/Snakefile" | tr -d ' ')
  snakemake -s "$root/workflow/Snakefile" --directory "$1" \
    --configfile "$1/config.yaml" -n --quiet rules 2>&1 |
    awk -v locals=",$locals," '
      $1 == "job" && $2 == "count" { table = 1; next }
      table && /^-/ { next }
      table && NF == 0 { table = 0 }
      table && $1 != "total" && index(locals, "," $1 ",") == 0 { n += $2 }
      END { print n + 0 }'
}

# The jobs SLURM finished so far, one line each.
cluster_jobs_done() { cat "$cluster_logs/jobs-completed.txt" 2>/dev/null || true; }

# Every planned job was submitted and completed on SLURM, with the
# partition, time limit and memory given on the command line.
cluster_check_jobs() { # planned, submitted, minutes, megabytes
  local done_jobs count bad
  done_jobs=$(cluster_jobs_done)
  count=$(grep -c . <<< "$done_jobs" || true)
  if [ "$count" -ne "$1" ] || [ "$2" -ne "$1" ]; then
    cluster_why="planned $1 cluster jobs, Snakemake submitted $2, SLURM finished $count"
    return 1
  fi
  local want="JobState=COMPLETED Partition=$cluster_partition TimeLimit=$3"
  bad=$(grep -v -E "$want .*Tres=cpu=[0-9]+,mem=$4M" <<< "$done_jobs" || true)
  if [ -n "$bad" ]; then
    cluster_why="SLURM jobs not completed as asked (partition"
    cluster_why+=" $cluster_partition, $3 min, $4 MB): $bad"
    return 1
  fi
}

# "rule count" of the finished jobs, by the rule their name starts with.
cluster_rule_counts() {
  cluster_jobs_done | sed -n 's/.* Name=\([^ -]*\)[^ ]* .*/\1/p' | sort | uniq -c |
    awk '{ printf "%s%s %d", sep, $2, $1; sep = ", " }'
}
