#!/usr/bin/env bash
# Whole-process timing of how `korvex test` finds a suite's scenes: `korvex test DIR --list` (the
# folder searched, each file named once, its head read, nothing run) on SIZES scene files, 1,000 to a
# folder, against the peer `find DIR -name '*.json' | sort` in the same run; best of RUNS each.
#
#   bench/scene_discovery_bench.sh [path/to/korvex]      SIZES="10000 40000 100000" RUNS=3
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/timing.sh"
bench_runner scene_discovery_bench.sh "${1:-}"
sizes="${SIZES:-10000 40000 100000}"
runs="${RUNS:-3}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scene='{"format": "korvex-scene", "version": 1, "objects": []}'

# The peer is a pipeline (a shell function), which hyperfine cannot run: both sides are timed by
# the same plain clock.
export KORVEX_BENCH_PLAIN_TIMING=1
best_of() {  # best_of COMMAND...: the best wall time of RUNS runs, in seconds
    local best="" t
    for ((r = 0; r < runs; ++r)); do
        t=$(time_command "$@")
        best=$(faster "$best" "$t")
    done
    echo "$best"
}
list_with_find() { find "$1" -name '*.json' | sort; }

echo "korvex test DIR --list against find | sort, best of $runs:"
for n in $sizes; do
    suite="$work/suite$n"
    for ((i = 0; i < n; ++i)); do
        if ((i % 1000 == 0)); then mkdir -p "$suite/$((i / 1000))"; fi
        echo "$scene" >"$suite/$((i / 1000))/s$i.json"
    done
    listed=$("$korvex" test "$suite" --list | wc -l)
    if ((listed != n)); then
        echo "scene_discovery_bench.sh: korvex listed $listed of $n scenes" >&2
        exit 1
    fi
    k=$(best_of "$korvex" test "$suite" --list)
    f=$(best_of list_with_find "$suite")
    printf '  %7d scenes  korvex %7.3f s  find %7.3f s  ratio %6.1f\n' "$n" "$k" "$f" "$(echo "$k / $f" | bc -l)"
    rm -rf "$suite"
done
