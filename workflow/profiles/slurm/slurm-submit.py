#!/usr/bin/env python3
"""Submits one Snakemake job script to SLURM and prints the SLURM job id.

Snakemake 7 calls this as `slurm-submit.py <jobscript>` for every job that
is not a local rule. The job's rule, wildcards, threads and resources are read from
the properties Snakemake writes into the job script, so a rule's `threads`
and `resources` become the job's request:

  threads               --cpus-per-task
  resources.mem_mb      --mem (megabytes)
  resources.runtime     --time (minutes)
  resources.slurm_partition, resources.slurm_account
                        --partition, --account (left out when not set, so the
                        cluster's default partition and the user's default
                        account apply)
  resources.slurm_extra any further sbatch options, split like a shell would

The resource names are those of Snakemake 8's SLURM executor plugin, so the
same --default-resources / --set-resources work with both.

Each job is named after its rule and wildcard values and writes its output
and error to slurm-logs/<rule>/<name>.<SLURM job id>.log under Snakemake's
working directory, which slurm-status.py names when the job fails.
"""

import json
import os
import re
import shlex
import subprocess
import sys

LOG_ROOT = "slurm-logs"
# Job names and log file names keep to characters every shell and file
# system takes; anything else in a wildcard value becomes "_".
UNSAFE = re.compile(r"[^A-Za-z0-9._=+-]")
PROPERTIES = "# properties = "


def read_job_properties(jobscript):
    """The JSON Snakemake writes on the job script's "# properties = " line
    (read here rather than with snakemake.utils, so any python3 on PATH will
    do)."""
    with open(jobscript) as script:
        for line in script:
            if line.startswith(PROPERTIES):
                return json.loads(line[len(PROPERTIES):])
    sys.exit(f"slurm-submit.py: no job properties in {jobscript}")


def job_name(props):
    rule = props.get("rule") or "group-" + str(props.get("groupid", "job"))
    values = [str(v) for v in (props.get("wildcards") or {}).values()]
    return UNSAFE.sub("_", "-".join([rule] + values)), UNSAFE.sub("_", rule)


def sbatch_options(props, log):
    resources = props.get("resources") or {}
    options = ["--parsable", f"--job-name={job_name(props)[0]}",
               f"--output={log}", f"--error={log}",
               f"--cpus-per-task={props.get('threads', 1)}"]
    if "mem_mb" in resources:
        options.append(f"--mem={resources['mem_mb']}M")
    if "runtime" in resources:
        options.append(f"--time={resources['runtime']}")
    for key, flag in (("slurm_partition", "--partition"),
                      ("slurm_account", "--account")):
        if str(resources.get(key, "")).strip():
            options.append(f"{flag}={resources[key]}")
    options += shlex.split(str(resources.get("slurm_extra", "")))
    return options


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: slurm-submit.py <jobscript>")
    jobscript = sys.argv[-1]
    props = read_job_properties(jobscript)
    name, rule = job_name(props)
    log_dir = os.path.abspath(os.path.join(LOG_ROOT, rule))
    os.makedirs(log_dir, exist_ok=True)
    log = os.path.join(log_dir, name + ".%j.log")
    command = ["sbatch"] + sbatch_options(props, log) + [jobscript]
    result = subprocess.run(command, stdout=subprocess.PIPE,
                            universal_newlines=True)
    if result.returncode != 0:
        sys.exit(result.returncode)
    # --parsable prints "<id>" or "<id>;<cluster>"; the id alone is what
    # slurm-status.py and scancel take.
    jobid = result.stdout.strip().split(";")[0]
    try:
        print(jobid, flush=True)
    except BrokenPipeError:
        # Snakemake was interrupted while this job was being submitted: it
        # will neither follow nor cancel it, so nothing must be left queued.
        subprocess.run(["scancel", jobid])
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        sys.exit(1)


if __name__ == "__main__":
    main()
