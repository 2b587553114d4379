#!/usr/bin/env python3
"""What the report page costs a test run, and how fast a large one opens.

Builds a suite of SCENES scene files (copies of the examples that need no server, round robin),
then times, interleaved so that a change in the machine's load hits both alike:
  - `korvex test SUITE` (the peer), and
  - `korvex test SUITE --html report.html` (the same run, writing the page),
and prints each one's median, the ratio and the page's size. With --open it then opens the page in
headless Chromium through bench/report_open_time.py (navigation start to the last render).

    bench/report_bench.py [--korvex build/release/bin/korvex] [--scenes 200] [--runs 15] [--no-pictures] [--open]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EXAMPLES = ["device", "hello", "hierarchy", "interface", "meshes", "particles", "save_game", "spatial", "wand"]


def timed(cmd):
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if done.returncode not in (0, 1):
        sys.exit(f"report_bench: {' '.join(cmd)} exited with {done.returncode}: {done.stderr[-400:]}")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--korvex", default=os.path.join(ROOT, "build/release/bin/korvex"))
    parser.add_argument("--scenes", type=int, default=200)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--jobs", type=int, default=0, help="korvex test -j (default: its own, the core count)")
    parser.add_argument("--open", action="store_true", help="also time opening the page in headless Chromium")
    parser.add_argument("--no-pictures", action="store_true", help="write the page with --snapshots none")
    parser.add_argument("--keep", help="copy the 200-scene page here")
    args = parser.parse_args()
    if not os.access(args.korvex, os.X_OK):
        sys.exit(f"report_bench: no korvex runner at {args.korvex} (build the release preset, or give --korvex)")

    work = tempfile.mkdtemp(prefix="korvex-report-bench-")
    try:
        suite = os.path.join(work, "suite")
        os.makedirs(suite)
        for i in range(args.scenes):
            name = EXAMPLES[i % len(EXAMPLES)]
            shutil.copy(os.path.join(ROOT, "examples", name + ".json"), os.path.join(suite, f"{i:03d}_{name}.json"))
        page = os.path.join(work, "report.html")
        jobs = ["-j", str(args.jobs)] if args.jobs else []
        plain = [args.korvex, "test", suite] + jobs
        with_page = plain + ["--html", page] + (["--snapshots", "none"] if args.no_pictures else [])
        for _ in range(2):  # warm the file cache and the binary
            timed(plain)
            timed(with_page)
        peer, ours = [], []
        for _ in range(args.runs):
            peer.append(timed(plain))
            ours.append(timed(with_page))
        p, o = statistics.median(peer), statistics.median(ours)
        print(f"korvex test on {args.scenes} scenes, {args.runs} interleaved runs each, {os.cpu_count()} cores:")
        print(f"  without the page: median {p * 1e3:.1f} ms  [{min(peer) * 1e3:.1f}-{max(peer) * 1e3:.1f}]")
        print(f"  with --html:      median {o * 1e3:.1f} ms  [{min(ours) * 1e3:.1f}-{max(ours) * 1e3:.1f}]")
        print(f"  ratio {o / p:.3f} ({(o / p - 1) * 100:+.1f} %); the page: {os.path.getsize(page) / 1e6:.2f} MB")
        if args.keep:
            shutil.copy(page, args.keep)
        if args.open:
            sys.stdout.flush()
            # Debian's python3 has selenium (python3-selenium); another python3 first on PATH may not.
            python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
            subprocess.run([python, os.path.join(HERE, "report_open_time.py"), page], check=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
