#!/usr/bin/env bash
# Whole-process timing of `korvex test` on COPIES copies of the examples that need no server
# (hello, save_game, spatial), at 1 job, 4 jobs and one job per core, each measured REPEAT times
# in turn (interleaved, so that a change in the machine's load hits every setting alike); prints
# the best time of each and its speed-up over one job.
#
#   bench/test_command_bench.sh [path/to/korvex] [COPIES (200)] [REPEAT (3)]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
korvex="${1:-$here/../build/release/bin/korvex}"
copies="${2:-200}"
repeat="${3:-3}"
if [[ ! -x "$korvex" ]]; then
    echo "test_command_bench.sh: no korvex runner at $korvex (build the release preset, or pass its path)" >&2
    exit 2
fi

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
        start=$(date +%s.%N)
        "$korvex" test "$work/suite" -j "$j" >"$work/out.txt" 2>&1 || { tail -3 "$work/out.txt" >&2; exit 1; }
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [[ -z "${best[$j]:-}" ]] || (($(echo "$t < ${best[$j]}" | bc -l))); then best[$j]=$t; fi
    done
done

echo "korvex test on $scenes scenes ($copies copies of 3 examples), best of $repeat, $cores cores:"
for j in "${jobs[@]}"; do
    printf '  -j %-3s %7.2f s  %6.1f scenes/s  speed-up %5.2f\n' "$j" "${best[$j]}" \
        "$(echo "$scenes / ${best[$j]}" | bc -l)" "$(echo "${best[1]} / ${best[$j]}" | bc -l)"
done
