# Whole-process timing for the benchmark scripts: `time_command CMD ARGS...` runs the command once,
# its output thrown away, and prints its wall time in seconds. It times with hyperfine where that is
# installed (scripts/bootstrap installs it) and with a plain clock around the run where it is not, or
# where the command is a shell function of the script.
# A failing command stops the script.

time_command() {
    if command -v hyperfine >/dev/null && ! declare -F "$1" >/dev/null && [[ -z ${KORVEX_BENCH_PLAIN_TIMING:-} ]]; then
        local json
        json=$(mktemp)
        local line
        line=$(printf '%q ' "$@")
        hyperfine --runs 1 --shell=none --style none --export-json "$json" "$line" >/dev/null 2>&1 ||
            { rm -f "$json"; echo "time_command: failed: $*" >&2; return 1; }
        python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
        rm -f "$json"
    else
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || { echo "time_command: failed: $*" >&2; return 1; }
        end=$(date +%s.%N)
        echo "$end - $start" | bc -l
    fi
}
