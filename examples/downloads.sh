#!/usr/bin/env bash
# Runs examples/downloads.json against a web server on 127.0.0.1 that serves examples/data/, and
# prints the dump of the machine's variables. The server takes a free port; the scene is run from
# a copy in a temporary folder with that port in place of @PORT@, so nothing in the tree changes.
#
#   examples/downloads.sh [path/to/korvex] [extra korvex run options...]
set -euo pipefail

usage() {
    cat <<'USAGE'
Usage: examples/downloads.sh [KORVEX] [RUN-OPTIONS...]

Runs examples/downloads.json against a local web server that serves examples/data/ and prints the
dump of the machine's variables on standard output. KORVEX is the runner (default: $KORVEX_CLI,
else build/release/bin/korvex); RUN-OPTIONS go to `korvex run`.

The scene also asks for a file the server does not have, to show the failure path, so the log on
standard error has one intended line:
    error: [Downloader.Downloads] FetchMissing / DownloadTextFile: Error downloading file: HTTP 404 File not found
USAGE
}
if [[ "${1:-}" == "-h" || "${1:-}" == "--help" ]]; then
    usage
    exit 0
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
korvex="${1:-${KORVEX_CLI:-$here/../build/release/bin/korvex}}"
shift || true
if [[ ! -x "$korvex" ]]; then
    echo "downloads.sh: no korvex runner at $korvex (build it, or pass its path)" >&2
    exit 2
fi

work="$(mktemp -d)"
server=""
cleanup() {
    if [[ -n "$server" ]]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Port 0: the server picks a free port and says which on its first line. The file exists before
# the server starts, so that the first read below cannot race the background redirection.
: >"$work/server.out"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$here/data" >"$work/server.out" 2>"$work/server.log" &
server=$!
port=""
for _ in $(seq 1 100); do
    port="$(sed -n 's/^Serving HTTP on .* port \([0-9][0-9]*\) .*/\1/p' "$work/server.out")"
    [[ -n "$port" ]] && break
    kill -0 "$server" 2>/dev/null || { echo "downloads.sh: the web server did not start:" >&2; cat "$work/server.log" >&2; exit 2; }
    sleep 0.1
done
if [[ -z "$port" ]]; then
    echo "downloads.sh: the web server gave no port" >&2
    exit 2
fi

sed "s/@PORT@/$port/g" "$here/downloads.json" >"$work/downloads.json"
echo "downloads.sh: the HTTP 404 error below is intended: the scene asks for missing.txt to show the failure path" >&2
"$korvex" run "$work/downloads.json" --frames 600 --dump - "$@"
