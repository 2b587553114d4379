#!/usr/bin/env python3
"""The runner installed, with its modules, and its start without the libraries they bring.

    check_runner_install.py BUILD_DIR CONFIG

Installs the build into a scratch prefix: the installed runner finds its modules relative to
itself: the debugger's server serves the page (with the token checked), the physics world runs a
scene with physics; with a module gone, what needs it fails with a message naming it, and the other
commands still work. The runner itself does not link the HTTP library, TLS, Graphviz, Bullet or PCRE2,
which only some commands load when they need them.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent / 'debug'))
from debugger import Debugger  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[1]
SCENE = SOURCE / 'examples' / 'hello.json'
PHYSICS_SCENE = SOURCE / 'examples' / 'spatial.json'
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def main():
    build, config = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix='korvex-runner-install-') as work:
        prefix = pathlib.Path(work) / 'prefix'
        cmd = ['cmake', '--install', build, '--prefix', str(prefix)]
        if config:
            cmd += ['--config', config]
        subprocess.run(cmd, check=True, capture_output=True)
        korvex = prefix / 'bin' / 'korvex'
        modules = list(prefix.rglob('korvex-debug-server.so'))
        physics = list(prefix.rglob('korvex-physics.so'))
        if not check(len(modules) == 1 and len(physics) == 1, f'the modules installed: {modules} {physics}'):
            return

        needed = subprocess.run(['readelf', '-d', str(korvex)], capture_output=True, text=True, check=True).stdout
        for library in ('httplib', 'libssl', 'libcrypto', 'libgvc', 'libbrotli', 'libz.', 'libBullet', 'libLinearMath', 'libpcre2'):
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

        # The physics world from the installed module: a scene with colliders and queries passes,
        # under korvex test too (whose runs start from a server that loaded the module); without
        # the module, the run stops at once with one message naming it.
        for cmd in ([str(korvex), 'run', str(PHYSICS_SCENE), '--check'], [str(korvex), 'test', str(PHYSICS_SCENE)]):
            r = subprocess.run(cmd, capture_output=True, text=True)
            check(r.returncode == 0, f'{cmd[1]} of a physics scene with the installed module: {r.returncode} {r.stderr[-2000:]}')
        gone = physics[0].with_suffix('.gone')
        shutil.move(physics[0], gone)
        r = subprocess.run([str(korvex), 'run', str(PHYSICS_SCENE), '--check'], capture_output=True, text=True)
        check(r.returncode == 2 and r.stderr.count('the physics world needs ' + str(physics[0])) == 1,
              f'a missing physics module is named once, and the run stops: {r.returncode} {r.stderr[-2000:]}')


main()
for f in failures:
    print('FAIL:', f)
sys.exit(1 if failures else 0)
