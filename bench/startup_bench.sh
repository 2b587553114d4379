#!/usr/bin/env bash
# Start-up time of the runner: `korvex --help` and validating a small scene, against /bin/true in
# the same run, with hyperfine (Debian package: hyperfine). Prints hyperfine's table and the
# medians in milliseconds, with the aim (2 x /bin/true + 1 ms) for --help.
#
# Usage: bench/startup_bench.sh [KORVEX_BINARY] (default build/release/bin/korvex); RUNS (500);
# BASELINE=path/to/an/older/korvex measures it in the same run (the programs take turns);
# CPU=n pins every program to that CPU (taskset).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
korvex=${1:-$here/../build/release/bin/korvex}
runs=${RUNS:-500}
[[ -x $korvex ]] || { echo "no korvex binary at $korvex (build the release preset first)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (Debian package: hyperfine)" >&2; exit 1; }

json=$(mktemp)
trap 'rm -f "$json"' EXIT
echo "libraries loaded at start: $(ldd "$korvex" | wc -l)"
commands=("$korvex --help" "$korvex validate $here/../examples/hello.json")
if [[ -n ${BASELINE:-} ]]; then
    [[ -x $BASELINE ]] || { echo "no baseline binary at $BASELINE" >&2; exit 1; }
    commands+=("$BASELINE --help" "$BASELINE validate $here/../examples/hello.json")
fi
pin=()
[[ -n ${CPU:-} ]] && pin=(taskset -c "$CPU")
"${pin[@]}" hyperfine -N --warmup 30 --runs "$runs" --export-json "$json" "${commands[@]}" /bin/true
python3 - "$json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
peer = results[-1]["median"]
for r in results:
    print(f"{r['command']}: median {r['median'] * 1e3:.2f} ms, min {r['min'] * 1e3:.2f} ms, "
          f"{r['median'] / peer:.1f}x /bin/true")
print(f"aim for --help: {(2 * peer + 1e-3) * 1e3:.2f} ms (2 x /bin/true + 1 ms)")
PY
