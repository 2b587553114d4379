#!/usr/bin/env bash
# The shares' balance on a suite with skewed times (bench/scene_suite.py --skewed: one scene in 50
# runs 400 times as many frames): a first run writes the durations, then each of SHARDS shares runs
# on its own at one job, split by path hash and split by --durations, the two interleaved; prints
# each share's time and the longest share over the mean share for both splits.
#
#   bench/shard_balance_bench.sh [path/to/korvex] [SCENES (400)] [SHARDS (4)] [REPEAT (3)]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/timing.sh"
bench_runner shard_balance_bench.sh "${1:-}"
scenes="${2:-400}"
shards="${3:-4}"
repeat="${4:-3}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/scene_suite.py" "$work/suite" "$scenes" --skewed
cd "$work"
"$korvex" test suite -j 1 --json earlier.json >/dev/null

declare -A best
for ((r = 0; r < repeat; ++r)); do
    for ((k = 1; k <= shards; ++k)); do
        for split in hash durations; do
            extra=()
            [[ $split == durations ]] && extra=(--durations earlier.json)
            t=$(time_command "$korvex" test suite -j 1 --shard "$k/$shards" "${extra[@]}")
            best[$split.$k]=$(faster "${best[$split.$k]:-}" "$t")
        done
    done
done

echo "korvex test on $scenes scenes with skewed times, $shards shares at one job each, best of $repeat:"
for split in hash durations; do
    line="" sum=0 max=0
    for ((k = 1; k <= shards; ++k)); do
        t=${best[$split.$k]}
        line+=$(printf ' %6.2f' "$t")
        sum=$(echo "$sum + $t" | bc -l)
        if (($(echo "$t > $max" | bc -l))); then max=$t; fi
    done
    printf '  %-9s shares (s):%s   longest / mean %5.3f\n' "$split" "$line" "$(echo "$max * $shards / $sum" | bc -l)"
done
