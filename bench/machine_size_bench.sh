#!/usr/bin/env bash
# Machine size: the same number of states (10k, 40k, 100k) in one machine and in machines of 100
# states each (bench/machine_size_generator.py: each state with its own variable, an action that
# sets it and a FINISHED transition to the next), timed with `korvex validate` and `korvex run
# --frames 2`. The machines of 100 states are the peer: a lookup by name that grows with the machine
# shows as a ratio above 1. Prints the median wall time of RUNS runs (3) and the ratio.
#
# Usage: bench/machine_size_bench.sh [BUILD_DIR] (default build/release); SIZES ("10000 40000 100000").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
korvex=$build/bin/korvex
[[ -x $korvex ]] || { echo "no $korvex (build the release preset first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in ${SIZES:-10000 40000 100000}; do
    python3 "$here/machine_size_generator.py" "$n" 0 "$work/one_$n.json"
    python3 "$here/machine_size_generator.py" "$n" 100 "$work/many_$n.json"
done
python3 - "$work" "$korvex" "${RUNS:-3}" ${SIZES:-10000 40000 100000} <<'PY'
import statistics, subprocess, sys, time

work, korvex, runs, sizes = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]

def wall(argv):
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

print(f"{'states':>8} {'command':>9} {'one machine':>12} {'100 per machine':>16} {'ratio':>6}")
for n in sizes:
    for command in (["validate"], ["run", "--frames", "2"]):
        times = {"one": [], "many": []}
        for _ in range(runs):  # interleaved, so that load on the machine falls on both alike
            for kind in times:
                times[kind].append(wall([korvex, command[0], f"{work}/{kind}_{n}.json", *command[1:]]))
        one, many = statistics.median(times["one"]), statistics.median(times["many"])
        print(f"{n:>8} {command[0]:>9} {one:>11.3f}s {many:>15.3f}s {one / many:>6.2f}")
PY
