#!/usr/bin/env bash
# `korvex lzf compress|decompress` end to end against a minimal liblzf program (bench/lzf_plain.c,
# built here) on the same corpus in the same run: wall time, peak resident memory and minor page
# faults from /usr/bin/time, the best of RUNS runs each, and the ratios.
#
# The corpus (about 130 MiB by default) is gathered at run time from /usr/share and /usr/lib into
# a scratch folder and removed at the end; it is never kept.
#
# Usage: bench/lzf_command_bench.sh [KORVEX_BINARY] (default build/release/bin/korvex)
# Environment: CORPUS_MIB (130), RUNS (5). Needs cc, liblzf-dev and /usr/bin/time (Debian: time).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
korvex=${1:-$here/../build/release/bin/korvex}
corpus_mib=${CORPUS_MIB:-130}
runs=${RUNS:-5}
[[ -x $korvex ]] || { echo "no korvex binary at $korvex (build the release preset first)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package: time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/lzf_plain" "$here/lzf_plain.c" -I/usr/include/liblzf -llzf

# Regular files in a fixed order, concatenated up to the size: text, data and binaries mixed.
find /usr/share /usr/lib -xdev -type f -size -16M -readable 2>/dev/null | LC_ALL=C sort |
    xargs -d '\n' cat 2>/dev/null | head -c $((corpus_mib << 20)) > "$work/corpus" || true
echo "corpus: $(stat -c %s "$work/corpus") bytes"

# Best wall time of the runs, with that run's peak RSS (KiB) and minor faults: "seconds kib faults".
measure() {
    local best=""
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f "%e %M %R" -o "$work/time" "$@" >/dev/null
        read -r wall rss faults < "$work/time"
        if [[ -z $best ]] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best="$wall $rss $faults"
        fi
    done
    echo "$best"
}

report() {  # name ours peer
    read -r ow orss ofaults <<< "$2"
    read -r pw prss pfaults <<< "$3"
    awk -v n="$1" -v ow="$ow" -v pw="$pw" -v om="$orss" -v pm="$prss" -v of="$ofaults" -v pf="$pfaults" 'BEGIN {
        printf "%-10s korvex %.2f s %.1f MiB %d faults | liblzf %.2f s %.1f MiB %d faults | ", n, ow, om / 1024, of, pw, pm / 1024, pf
        printf "throughput %.2fx liblzf, peak memory %.2fx, minor faults %.2fx\n", (ow > 0 ? pw / ow : 0), om / pm, of / pf
    }'
}

ours_c=$(measure "$korvex" lzf compress "$work/corpus" "$work/ours.lzf")
peer_c=$(measure "$work/lzf_plain" c "$work/corpus" "$work/peer.lzf")
ours_d=$(measure "$korvex" lzf decompress "$work/ours.lzf" "$work/ours.out")
peer_d=$(measure "$work/lzf_plain" d "$work/peer.lzf" "$work/peer.out")
cmp -s "$work/corpus" "$work/ours.out" || { echo "korvex did not give the corpus back" >&2; exit 1; }
cmp -s "$work/corpus" "$work/peer.out" || { echo "liblzf did not give the corpus back" >&2; exit 1; }
echo "streams: korvex $(stat -c %s "$work/ours.lzf") bytes, liblzf $(stat -c %s "$work/peer.lzf") bytes"
echo "best of $runs runs (wall time; /usr/bin/time's peak RSS and minor faults of that run):"
report compress "$ours_c" "$peer_c"
report decompress "$ours_d" "$peer_d"
