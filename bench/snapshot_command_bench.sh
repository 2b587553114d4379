#!/usr/bin/env bash
# Whole-process time of `korvex snapshot examples/spatial.json --frame 60 --size 1280x720`, against
# `korvex run` of the same scene for the same 60 frames (loading and playing without the picture)
# in the same run, with hyperfine (Debian package: hyperfine). Prints the medians and their ratio.
#
# Usage: bench/snapshot_command_bench.sh [KORVEX_BINARY] (default build/release/bin/korvex); RUNS (50).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
korvex=${1:-$here/../build/release/bin/korvex}
runs=${RUNS:-50}
[[ -x $korvex ]] || { echo "no korvex binary at $korvex (build the release preset first)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (Debian package: hyperfine)" >&2; exit 1; }

scene=$here/../examples/spatial.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/times.json" \
    "$korvex snapshot $scene --frame 60 --size 1280x720 -o $work/shot.png" \
    "$korvex run $scene --frames 60"
python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours, peer = results[0]["median"], results[1]["median"]
print(f"snapshot: median {ours * 1e3:.2f} ms; run of the same frames: median {peer * 1e3:.2f} ms; "
      f"{ours / peer:.2f}x, {(ours - peer) * 1e3:.2f} ms for the picture")
PY
