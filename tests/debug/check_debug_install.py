#!/usr/bin/env python3
"""`korvex debug` from an installed prefix, and the runner's start without the server's libraries.

    check_debug_install.py BUILD_DIR CONFIG

Installs the build into a scratch prefix: the installed runner finds its server module relative to
itself and serves the page (with the token checked); with the module gone, `korvex debug` fails
with a message naming it, and the other commands still work. The runner itself does not link the
HTTP library, TLS or Graphviz, which only some commands load when they need them.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from debugger import Debugger  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[2]
SCENE = SOURCE / 'examples' / 'hello.json'
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def main():
    build, config = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix='korvex-debug-install-') as work:
        prefix = pathlib.Path(work) / 'prefix'
        cmd = ['cmake', '--install', build, '--prefix', str(prefix)]
        if config:
            cmd += ['--config', config]
        subprocess.run(cmd, check=True, capture_output=True)
        korvex = prefix / 'bin' / 'korvex'
        modules = list(prefix.rglob('korvex-debug-server.so'))
        if not check(len(modules) == 1, f'one server module installed: {modules}'):
            return

        needed = subprocess.run(['readelf', '-d', str(korvex)], capture_output=True, text=True, check=True).stdout
        for library in ('httplib', 'libssl', 'libcrypto', 'libgvc', 'libbrotli', 'libz.'):
            check(library not in needed, f'the runner does not link {library} at start:\n{needed}')

        dbg = Debugger(str(korvex), SCENE)
        try:
            status, _, _ = dbg.request('GET', '/state')
            check(status == 200, f'the installed debugger answers: {status}')
            status, _, _ = dbg.request('GET', '/state', token=False)
            check(status == 403, f'and refuses a request without the token: {status}')
        finally:
            dbg.stop()

        # Without its module: a clear message, and the rest of the runner unharmed.
        moved = modules[0].with_suffix('.gone')
        shutil.move(modules[0], moved)
        r = subprocess.run([str(korvex), 'debug', str(SCENE)], capture_output=True, text=True, timeout=60)
        check(r.returncode == 2 and 'korvex debug: the debugger needs ' + str(modules[0]) in r.stderr
              and 'cannot be loaded' in r.stderr and not r.stdout,
              f'a missing module is named: {r.returncode} {r.stdout!r} {r.stderr!r}')
        r = subprocess.run([str(korvex), 'run', str(SCENE), '--frames', '3'], capture_output=True, text=True)
        check(r.returncode == 0, f'korvex run works without the module: {r.returncode} {r.stderr}')


main()
for f in failures:
    print('FAIL:', f)
sys.exit(1 if failures else 0)
