#!/usr/bin/env python3
"""Tells Snakemake 7 whether a SLURM job is running, succeeded or failed.

Called as `slurm-status.py <SLURM job id>`; prints one of running, success, failed.
Without it Snakemake waits for marker files the job writes when it ends, and
a job SLURM kills (time limit, memory, node failure, scancel) never writes
one, so the workflow would wait forever.

The state comes from `scontrol show job`, which needs no accounting database
but knows a job only until the controller forgets it (MinJobAge, 300 s by
default); after that `sacct` is asked, where accounting is set up. A job
neither knows about counts as failed: success is never assumed. When a job
failed, its SLURM log is named on standard error, which Snakemake shows next
to its own error message.
"""

import glob
import re
import subprocess
import sys

RUNNING = {"PENDING", "CONFIGURING", "RUNNING", "COMPLETING", "SUSPENDED",
           "REQUEUED", "REQUEUE_FED", "REQUEUE_HOLD", "RESIZING", "SIGNALING",
           "STAGE_OUT", "RESV_DEL_HOLD"}
SUCCESS = {"COMPLETED"}
# Everything else (FAILED, CANCELLED, TIMEOUT, OUT_OF_MEMORY, NODE_FAIL,
# PREEMPTED, BOOT_FAIL, DEADLINE, SPECIAL_EXIT held for the user, ...) is a
# failure; restart-times in the profile resubmits it.


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True)


def from_scontrol(jobid):
    """The job's fields, {} when the controller does not know the job, None
    when the controller could not be asked (try again at the next poll)."""
    result = run(["scontrol", "show", "job", "--oneliner", jobid])
    if result.returncode != 0:
        return {} if "Invalid job id" in result.stderr else None
    # Key=Value pairs on one line; values such as Reason may hold spaces.
    pairs = re.findall(r"(?:^|\s)([A-Za-z][\w:/]*)=(.*?)(?=\s+[A-Za-z][\w:/]*=|\s*$)",
                       result.stdout)
    return dict(pairs)


def from_sacct(jobid):
    result = run(["sacct", "--noheader", "--parsable2", "--allocations",
                  "--format=State", "--jobs", jobid])
    # The first word: "CANCELLED by 0" is a cancelled job.
    words = result.stdout.split()
    return words[0] if result.returncode == 0 and words else ""


def log_of(jobid, fields):
    """The path sbatch was given; slurm-submit.py's naming when SLURM forgot it."""
    if fields.get("StdOut"):
        return fields["StdOut"]
    found = glob.glob(f"slurm-logs/*/*.{jobid}.log")
    return found[0] if found else f"slurm-logs/*/*.{jobid}.log (not found)"


def main():
    jobid = sys.argv[1].split(";")[0].strip()
    fields = from_scontrol(jobid)
    if fields is None:
        print("running")
        return
    state = fields.get("JobState") or from_sacct(jobid)
    if state in RUNNING:
        print("running")
    elif state in SUCCESS:
        print("success")
    else:
        print(f"SLURM job {jobid} ({fields.get('JobName', '?')}) ended "
              f"{state or 'unknown to scontrol and sacct'}"
              f" (exit {fields.get('ExitCode', '?')}, reason "
              f"{fields.get('Reason', '?')}); its log: {log_of(jobid, fields)}",
              file=sys.stderr)
        print("failed")


if __name__ == "__main__":
    main()
