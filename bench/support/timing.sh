# What the whole-process benchmark scripts share (source it after `set -euo pipefail`):
# - `bench_runner SCRIPT [PATH]` sets $korvex to the runner at PATH, by default the release build's,
#   and stops the script, naming SCRIPT, when there is none.
# - `time_command CMD ARGS...` runs the command once, its output thrown away, and prints its wall time
#   in seconds. It times with hyperfine where that is installed (scripts/bootstrap installs it) and
#   with a plain clock around the run where it is not, or where the command is a shell function of
#   the script. A failing command stops the script, with the last lines it wrote.
# - `faster BEST T` prints the smaller of two times; an empty BEST (before the first run) is none.

bench_runner() {
    local bench
    bench="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    korvex="$(realpath -m "${2:-$bench/../build/release/bin/korvex}")"
    if [[ ! -x "$korvex" ]]; then
        echo "$1: no korvex runner at $korvex (build the release preset, or pass its path)" >&2
        exit 2
    fi
}

faster() {
    if [[ -z $1 ]] || (($(echo "$2 < $1" | bc -l))); then echo "$2"; else echo "$1"; fi
}

# Stops the script after a failed timed run of "$@", showing why: the command's last lines.
time_command_failed() {
    echo "time_command: failed: $*" >&2
    "$@" 2>&1 | tail -3 >&2 || true
    return 1
}

time_command() {
    if command -v hyperfine >/dev/null && ! declare -F "$1" >/dev/null && [[ -z ${KORVEX_BENCH_PLAIN_TIMING:-} ]]; then
        local json
        json=$(mktemp)
        local line
        line=$(printf '%q ' "$@")
        hyperfine --runs 1 --shell=none --style none --export-json "$json" "$line" >/dev/null 2>&1 ||
            { rm -f "$json"; time_command_failed "$@"; return 1; }
        python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
        rm -f "$json"
    else
        local start end output
        output=$(mktemp)
        start=$(date +%s.%N)
        "$@" >"$output" 2>&1 || { echo "time_command: failed: $*" >&2; tail -3 "$output" >&2; rm -f "$output"; return 1; }
        end=$(date +%s.%N)
        rm -f "$output"
        echo "$end - $start" | bc -l
    fi
}
