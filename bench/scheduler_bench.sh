#!/usr/bin/env bash
# The cost of a job scheduler per scene: SCENES generated scenes (bench/scene_suite.py) run once by
# `korvex test -j 16` and once through a one-node Slurm cluster of this machine (scripts/local_slurm)
# as an array of 4 tasks of `korvex test -j 4 --shard auto`, merged by `korvex merge`; both write a
# JSON report. The two are interleaved, best of REPEAT; prints each time and the difference per scene.
# Needs slurm-wlm, munge and root (exits 77 without them, as scripts/local_slurm does).
#
#   bench/scheduler_bench.sh [path/to/korvex] [SCENES (10000)] [REPEAT (1)]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/timing.sh"
bench_runner scheduler_bench.sh "${1:-}"
scenes="${2:-10000}"
repeat="${3:-1}"

work="$(mktemp -d)"
cluster="$work/cluster"
trap '"$here/../scripts/local_slurm" stop "$cluster" || true; rm -rf "$work"' EXIT
status=0
"$here/../scripts/local_slurm" start "$cluster" 16 || status=$?
((status == 0)) || exit "$status"
export SLURM_CONF="$cluster/slurm.conf" PATH="$PATH:/usr/sbin"
python3 "$here/scene_suite.py" "$work/suite" "$scenes"
cd "$work"

direct() { "$korvex" test suite -j 16 --json direct.json; }
through_slurm() {
    rm -f shard-*.json
    # The tasks fail when a scene does, and then sbatch does too; the merge says how the suite went.
    sbatch --wait --quiet --array=1-4 --cpus-per-task=4 --output=/dev/null \
        --wrap "'$korvex' test suite -j 4 --shard auto --json shard-\$SLURM_ARRAY_TASK_ID.json" || true
    "$korvex" merge shard-1.json shard-2.json shard-3.json shard-4.json --json merged.json
}

best_direct="" best_slurm=""
for ((r = 0; r < repeat; ++r)); do
    t=$(time_command direct)
    best_direct=$(faster "$best_direct" "$t")
    t=$(time_command through_slurm)
    best_slurm=$(faster "$best_slurm" "$t")
done

echo "$scenes scenes, best of $repeat, $(nproc) cores:"
printf '  korvex test -j 16                        %8.2f s  %6.3f ms a scene\n' "$best_direct" \
    "$(echo "$best_direct * 1000 / $scenes" | bc -l)"
printf '  Slurm array of 4 x korvex test -j 4, merge %8.2f s  %6.3f ms a scene\n' "$best_slurm" \
    "$(echo "$best_slurm * 1000 / $scenes" | bc -l)"
printf '  the scheduler costs %.3f ms a scene (%.2f s in all)\n' \
    "$(echo "($best_slurm - $best_direct) * 1000 / $scenes" | bc -l)" "$(echo "$best_slurm - $best_direct" | bc -l)"
