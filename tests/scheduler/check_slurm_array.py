#!/usr/bin/env python3
"""A suite run through a real Slurm job array on a one-node cluster of this machine
(scripts/local_slurm): four array tasks, each `korvex test suite/ --shard auto --json`, merged with
`korvex merge`, must give the JUnit and JSON reports of one unsharded run, apart from times.
Exits 77 (skipped) with the reason when the cluster cannot start here.

Usage: check_slurm_array.py KORVEX SOURCE_DIR
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

SKIP = 77


def scene(expected, frames=3, log="hello"):
    return json.dumps({
        "format": "korvex-scene", "version": 1, "test": {"frames": frames},
        "objects": [{"name": "Hero", "machines": [{"name": "Main",
            "variables": [{"name": "hp", "type": "int", "value": 1}],
            "states": [{"name": "Idle", "actions": [{"class": "WriteLog", "params": {"text": log}}]}]}]}],
        "expect": [{"object": "Hero", "variable": "hp", "equals": expected}],
    })


def make_suite(folder):
    for i in range(14):
        sub = os.path.join(folder, f"group{i % 3}")
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, f"scene{i:02d}.json"), "w") as f:
            f.write(scene(2 if i == 5 else 1, log=f"scene {i} <says> hello"))
    with open(os.path.join(folder, "broken.json"), "w") as f:
        f.write('{"format": "korvex-scene", "version": 1, "objects": [}')
    with open(os.path.join(folder, "needs.json"), "w") as f:
        f.write('{"format": "korvex-scene", "version": 1, "objects": [], "test": {"requires": ["network"]}}')


def without_times(value):
    if isinstance(value, dict):
        return {k: without_times(v) for k, v in value.items() if k != "seconds"}
    if isinstance(value, list):
        return [without_times(v) for v in value]
    return value


def junit_without_times(path):
    with open(path) as f:
        return re.sub(r' time="[^"]*"', "", f.read())


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def main():
    # A test stopped from outside (ctest's time-out) still stops its daemons.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    korvex, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    script = os.path.join(source, "scripts", "local_slurm")
    work = tempfile.mkdtemp(prefix="korvex-slurm-")
    cluster = os.path.join(work, "cluster")
    failures = []
    started = subprocess.run([script, "start", cluster, "16"], capture_output=True, text=True)
    if started.returncode == SKIP:
        print("skipped: " + started.stderr.strip())
        shutil.rmtree(work, ignore_errors=True)
        return SKIP
    if started.returncode != 0:
        # The script stopped what it had started; a cluster that cannot come up on a machine that has
        # the packages and root is not a reason to pass.
        print("the cluster did not start:\n" + started.stderr, file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)
        return 1
    with open(os.path.join(cluster, "pids")) as f:
        pids = [int(line.split()[1]) for line in f if line.strip()]
    env = dict(os.environ, SLURM_CONF=os.path.join(cluster, "slurm.conf"), PATH=os.environ["PATH"] + ":/usr/sbin")
    try:
        suite = os.path.join(work, "suite")
        make_suite(suite)
        batch = subprocess.run(
            ["sbatch", "--wait", "--array=1-4", "--cpus-per-task=4", f"--chdir={work}", "--output=task-%a.log",
             "--wrap", f"'{korvex}' test suite/ -j 4 --shard auto --json shard-$SLURM_ARRAY_TASK_ID.json"],
            env=env, capture_output=True, text=True, timeout=300)
        # The suite holds a failing scene, so the tasks (and sbatch --wait) end with status 1 or 2.
        shards = [os.path.join(work, f"shard-{k}.json") for k in range(1, 5)]
        for k, path in enumerate(shards, 1):
            if not os.path.exists(path):
                log = os.path.join(work, f"task-{k}.log")
                text = open(log).read() if os.path.exists(log) else "(no log)"
                failures.append(f"array task {k} wrote no report; sbatch: {batch.stdout}{batch.stderr}; its log: {text}")
            else:
                log = open(os.path.join(work, f"task-{k}.log")).read()
                if f"shard {k}/4 from a Slurm job array" not in log:
                    failures.append(f"array task {k} did not say its share: {log}")
        if not failures:
            merged = subprocess.run([korvex, "merge", *shards, "--junit", "merged.xml", "--json", "merged.json"],
                                    cwd=work, capture_output=True, text=True)
            whole = subprocess.run([korvex, "test", "suite/", "--junit", "whole.xml", "--json", "whole.json"],
                                   cwd=work, capture_output=True, text=True)
            if merged.returncode != whole.returncode:
                failures.append(f"merge exited {merged.returncode}, the unsharded run {whole.returncode}: {merged.stderr}")
            a = json.load(open(os.path.join(work, "whole.json")))
            b = json.load(open(os.path.join(work, "merged.json")))
            if without_times(a) != without_times(b):
                failures.append("the merged JSON report differs from the unsharded run's")
            if len(b["scenes"]) != 16 or b["failed"] != 2 or b["skipped"] != 1:
                failures.append(f"the merged totals are wrong: {b['passed']} passed, {b['failed']} failed, {b['skipped']} skipped")
            if junit_without_times(os.path.join(work, "whole.xml")) != junit_without_times(os.path.join(work, "merged.xml")):
                failures.append("the merged JUnit report differs from the unsharded run's")
    finally:
        stopped = subprocess.run([script, "stop", cluster], capture_output=True, text=True)
        if stopped.returncode != 0:
            failures.append("stopping the cluster failed: " + stopped.stderr)
        left = [pid for pid in pids if alive(pid)]
        if left:
            failures.append(f"daemons still running after stop: {left}")
        if failures:
            print(f"(work folder kept: {work})", file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAILED: " + f, file=sys.stderr)
    if not failures:
        print("4 array tasks, merged: the same reports as one unsharded run")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
