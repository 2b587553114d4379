#!/usr/bin/env bash
# Scene loading at scale: generates scenes of 1k, 10k and 100k objects (bench/scene_generator.py,
# a three-state machine of six actions each, about 2.2 KB of JSON per object) and times
# `korvex validate`, `korvex run --frames 0` and `korvex run --frames 1` on each, next to a plain
# parse of the same file by the loader's parser alone (korvex_scene_parse_peer simdjson, the peer the ratios are to) and by the
# located error pass's parser (nlohmann), in the same run. Prints the median wall time (and its
# range) and the largest peak resident memory of RUNS runs, the ratio to the peer and to the file size.
#
# Usage: bench/scene_load_bench.sh [BUILD_DIR] (default build/release); SIZES ("1000 10000 100000";
# 1000000 writes a 2.2 GB scene), RUNS (3); WORK, the folder for the scenes (default a temporary
# one, removed at the end); BASELINE, the path of another korvex binary (an earlier build, say) to time in the same
# runs, interleaved with this one, as "validate (baseline)" and "run (baseline)".
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
korvex=$build/bin/korvex
peer=$build/bench/korvex_scene_parse_peer
[[ -x $korvex && -x $peer ]] || { echo "no $korvex or $peer (build the release preset first)" >&2; exit 1; }

work=$(mktemp -d "${WORK:-${TMPDIR:-/tmp}}/scene_load.XXXXXX")
trap 'rm -rf "$work"' EXIT
for n in ${SIZES:-1000 10000 100000}; do
    python3 "$here/scene_generator.py" "$n" "$work/scene_$n.json"
done
[[ -z ${BASELINE:-} || -x $BASELINE ]] || { echo "BASELINE $BASELINE is not an executable" >&2; exit 1; }
python3 - "$work" "$korvex" "$peer" "${RUNS:-3}" "${BASELINE:-}" ${SIZES:-1000 10000 100000} <<'PY'
import os, statistics, subprocess, sys, time

work, korvex, peer, runs, baseline, sizes = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6:]

def measure(argv):
    """Wall seconds and peak resident KiB of one run; fails loudly on a non-zero exit."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if status != 0:
        sys.exit(f"{' '.join(argv)} failed ({status}): {err}")
    return wall, usage.ru_maxrss

print(f"{'objects':>8} {'file MB':>8} {'command':<20} {'median s':>9} {'range s':>11} {'peak MB':>8} {'x peer':>7} {'x file':>7}")
for n in sizes:
    scene = os.path.join(work, f"scene_{n}.json")
    size = os.path.getsize(scene)
    commands = {"parse (peer)": [peer, "simdjson", scene], "nlohmann parse": [peer, "nlohmann", scene], "validate": [korvex, "validate", scene],
                "run --frames 0": [korvex, "-q", "run", scene, "--frames", "0"],
                "run --frames 1": [korvex, "-q", "run", scene, "--frames", "1"]}
    if baseline:
        commands["validate (baseline)"] = [baseline, "validate", scene]
        commands["run (baseline)"] = [baseline, "run", scene, "--frames", "0"]
    results = {name: [] for name in commands}
    for _ in range(runs):  # interleaved, so that a busy moment affects every command alike
        for name, argv in commands.items():
            results[name].append(measure(argv))
    peer_time = statistics.median(w for w, _ in results["parse (peer)"])
    for name, rs in results.items():
        wall = statistics.median(w for w, _ in rs)
        peak = max(m for _, m in rs) * 1024
        spread = f"{min(w for w, _ in rs):.2f}-{max(w for w, _ in rs):.2f}"
        print(f"{n:>8} {size / 1e6:>8.1f} {name:<20} {wall:>9.3f} {spread:>11} {peak / 1e6:>8.0f} "
              f"{wall / peer_time:>7.2f} {peak / size:>7.2f}")
PY
