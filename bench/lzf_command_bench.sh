#!/usr/bin/env bash
# `korvex lzf compress|decompress` end to end against a minimal liblzf program (bench/lzf_plain.c,
# built here) on the same corpus in the same run: wall time, peak resident memory and minor page
# faults, RUNS runs each with the programs taking turns, so that a change in the machine's load hits
# all alike. Prints the median wall time with the range, the largest peak memory and the median
# faults, and the ratios to the plain program.
#
# The corpus (about 130 MiB by default) is gathered at run time from /usr/share and /usr/lib into
# a scratch folder and removed at the end; it is never kept.
#
# Usage: bench/lzf_command_bench.sh [KORVEX_BINARY] (default build/release/bin/korvex)
# Environment: CORPUS_MIB (130), RUNS (5); BASELINE, another korvex binary (an earlier build, say)
# timed in the same turns; CPU, a core to run every program on (taskset). Needs cc, liblzf-dev and
# /usr/bin/time (Debian: time).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
korvex=${1:-$here/../build/release/bin/korvex}
corpus_mib=${CORPUS_MIB:-130}
runs=${RUNS:-5}
[[ -x $korvex ]] || { echo "no korvex binary at $korvex (build the release preset first)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package: time)" >&2; exit 1; }
[[ -z ${BASELINE:-} || -x $BASELINE ]] || { echo "BASELINE $BASELINE is not an executable" >&2; exit 1; }
pin=()
[[ -z ${CPU:-} ]] || pin=(taskset -c "$CPU")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/lzf_plain" "$here/lzf_plain.c" -I/usr/include/liblzf -llzf

# Regular files in a fixed order, concatenated up to the size: text, data and binaries mixed.
find /usr/share /usr/lib -xdev -type f -size -16M -readable 2>/dev/null | LC_ALL=C sort |
    xargs -d '\n' cat 2>/dev/null | head -c $((corpus_mib << 20)) > "$work/corpus" || true
echo "corpus: $(stat -c %s "$work/corpus") bytes"

# One run: appends "seconds kib faults" to the file $1.times.
run_one() {
    local name=$1
    shift
    local start end
    start=$EPOCHREALTIME
    "${pin[@]}" /usr/bin/time -f "%M %R" -o "$work/time" "$@" >/dev/null
    end=$EPOCHREALTIME
    read -r rss faults < "$work/time"
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $rss $faults" >> "$work/$name.times"
}

# "median min max peak_kib median_faults" of a name's runs.
summary() {
    local faults
    faults=$(sort -n -k3 "$work/$1.times" | awk '{ f[NR] = $3 } END { print f[int((NR + 1) / 2)] }')
    sort -n "$work/$1.times" | awk -v f="$faults" '{ t[NR] = $1; if ($2 > m) m = $2 }
        END { printf "%s %s %s %d %d\n", t[int((NR + 1) / 2)], t[1], t[NR], m, f }'
}

report() {  # label name peer
    read -r om omin omax orss of <<< "$(summary "$2")"
    read -r pm pmin pmax prss pf <<< "$(summary "$3")"
    awk -v n="$1" -v om="$om" -v omin="$omin" -v omax="$omax" -v pm="$pm" -v pmin="$pmin" -v pmax="$pmax" \
        -v orss="$orss" -v prss="$prss" -v of="$of" -v pf="$pf" 'BEGIN {
        printf "%-22s %.3f s (%.3f-%.3f) %6.1f MiB %6d faults | liblzf %.3f s (%.3f-%.3f) %6.1f MiB | ", n, om, omin, omax, orss / 1024, of, pm, pmin, pmax, prss / 1024
        printf "throughput %.2fx liblzf, peak memory %.2fx\n", (om > 0 ? pm / om : 0), orss / prss
    }'
}

for ((i = 0; i < runs; i++)); do
    run_one ours_c "$korvex" lzf compress "$work/corpus" "$work/ours.lzf"
    [[ -z ${BASELINE:-} ]] || run_one base_c "$BASELINE" lzf compress "$work/corpus" "$work/base.lzf"
    run_one peer_c "$work/lzf_plain" c "$work/corpus" "$work/peer.lzf"
done
for ((i = 0; i < runs; i++)); do
    run_one ours_d "$korvex" lzf decompress "$work/ours.lzf" "$work/ours.out"
    [[ -z ${BASELINE:-} ]] || run_one base_d "$BASELINE" lzf decompress "$work/ours.lzf" "$work/base.out"
    run_one peer_d "$work/lzf_plain" d "$work/peer.lzf" "$work/peer.out"
done
cmp -s "$work/corpus" "$work/ours.out" || { echo "korvex did not give the corpus back" >&2; exit 1; }
cmp -s "$work/corpus" "$work/peer.out" || { echo "liblzf did not give the corpus back" >&2; exit 1; }
if [[ -n ${BASELINE:-} ]]; then
    cmp -s "$work/ours.lzf" "$work/base.lzf" || { echo "the baseline's stream differs" >&2; exit 1; }
    cmp -s "$work/corpus" "$work/base.out" || { echo "the baseline did not give the corpus back" >&2; exit 1; }
fi
echo "streams: korvex $(stat -c %s "$work/ours.lzf") bytes, liblzf $(stat -c %s "$work/peer.lzf") bytes"
echo "median of $runs runs (range), largest peak RSS, median minor faults:"
report compress ours_c peer_c
[[ -z ${BASELINE:-} ]] || report "compress (baseline)" base_c peer_c
report decompress ours_d peer_d
[[ -z ${BASELINE:-} ]] || report "decompress (baseline)" base_d peer_d
