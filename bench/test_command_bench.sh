#!/usr/bin/env bash
# Whole-process timing of `korvex test` on COPIES copies of the examples that need no server
# (hello, save_game, spatial), at 1 job, 4 jobs and one job per core, each measured REPEAT times
# in turn (interleaved, so that a change in the machine's load hits every setting alike); prints
# the best time of each and its speed-up over one job.
#
#   bench/test_command_bench.sh [path/to/korvex] [COPIES (200)] [REPEAT (3)]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/timing.sh"
bench_runner test_command_bench.sh "${1:-}"
copies="${2:-200}"
repeat="${3:-3}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < copies; ++i)); do
    mkdir -p "$work/suite/$i"
    cp "$here/../examples/hello.json" "$here/../examples/save_game.json" "$here/../examples/spatial.json" "$work/suite/$i/"
done
scenes=$((copies * 3))
cores="$(nproc)"
jobs=(1 4 "$cores")

declare -A best
for ((r = 0; r < repeat; ++r)); do
    for j in "${jobs[@]}"; do
        t=$(time_command "$korvex" test "$work/suite" -j "$j")
        best[$j]=$(faster "${best[$j]:-}" "$t")
    done
done

echo "korvex test on $scenes scenes ($copies copies of 3 examples), best of $repeat, $cores cores:"
for j in "${jobs[@]}"; do
    printf '  -j %-3s %7.2f s  %6.1f scenes/s  speed-up %5.2f\n' "$j" "${best[$j]}" \
        "$(echo "$scenes / ${best[$j]}" | bc -l)" "$(echo "${best[1]} / ${best[$j]}" | bc -l)"
done
