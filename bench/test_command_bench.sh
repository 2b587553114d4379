#!/usr/bin/env bash
# Whole-process timing of `korvex test` on COPIES copies of the examples that need no server
# (hello, save_game, spatial), at 1 job, 4 jobs and one job per core, each measured REPEAT times
# in turn (interleaved, so that a change in the machine's load hits every setting alike); prints
# the best time of each and its speed-up over one job.
#
#   bench/test_command_bench.sh [path/to/korvex] [COPIES (200)] [REPEAT (3)]
#
# BASELINE=path/to/an/older/korvex runs it too, taking turns with the first at each setting, and
# prints the ratio of their best times; JOBS="1" limits the settings; CPU=list pins the runs
# (taskset -c).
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
read -r -a jobs <<<"${JOBS:-1 4 $cores}"
programs=("$korvex")
if [[ -n ${BASELINE:-} ]]; then
    [[ -x $BASELINE ]] || { echo "test_command_bench.sh: no baseline runner at $BASELINE" >&2; exit 2; }
    programs+=("$BASELINE")
fi
pin=()
[[ -n ${CPU:-} ]] && pin=(taskset -c "$CPU")

declare -A best
for ((r = 0; r < repeat; ++r)); do
    for j in "${jobs[@]}"; do
        for p in "${!programs[@]}"; do
            start=$(date +%s.%N)
            "${pin[@]}" "${programs[$p]}" test "$work/suite" -j "$j" >"$work/out.txt" 2>&1 ||
                { tail -3 "$work/out.txt" >&2; exit 1; }
            end=$(date +%s.%N)
            t=$(echo "$end - $start" | bc -l)
            key="$p,$j"
            if [[ -z "${best[$key]:-}" ]] || (($(echo "$t < ${best[$key]}" | bc -l))); then best[$key]=$t; fi
        done
    done
done

for p in "${!programs[@]}"; do
    echo "${programs[$p]} test on $scenes scenes ($copies copies of 3 examples), best of $repeat, $cores cores:"
    for j in "${jobs[@]}"; do
        printf '  -j %-3s %7.2f s  %6.2f ms a scene  speed-up %5.2f\n' "$j" "${best[$p,$j]}" \
            "$(echo "1000 * ${best[$p,$j]} / $scenes" | bc -l)" "$(echo "${best[$p,${jobs[0]}]} / ${best[$p,$j]}" | bc -l)"
    done
done
if ((${#programs[@]} > 1)); then
    for j in "${jobs[@]}"; do
        printf 'baseline / this at -j %s: %5.2f\n' "$j" "$(echo "${best[1,$j]} / ${best[0,$j]}" | bc -l)"
    done
fi
