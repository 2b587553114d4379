#!/usr/bin/env python3
"""Drives `korvex debug` over HTTP as a page would, and tries the ways in from outside.

    check_debug_server.py KORVEX

On examples/hello.json: a breakpoint on a state entry pauses at the end of the frame that
`korvex run --trace` gives for that entry; step, run to a frame, go back to a frame and compare the
variables with `korvex run --dump` at that frame; a variable breakpoint; the event stream gives the
current state to a page that connects. Refusals: no token, a wrong token, a wrong Host, a body over
the limit, malformed and misshapen control messages; no CORS header on any answer; the token
nowhere in what the debugger writes besides its address; --bind refuses every-interface addresses.
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from debugger import Debugger, EventStream  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[2]
SCENE = SOURCE / 'examples' / 'hello.json'
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def trace_entries(korvex, scene, frames):
    out = subprocess.run([korvex, 'run', str(scene), '--frames', str(frames), '--trace', '-'],
                         capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines() if '"enter"' in line]


def dump_variables(korvex, scene, frames):
    out = subprocess.run([korvex, 'run', str(scene), '--frames', str(frames), '--dump', '-'],
                         capture_output=True, text=True, check=True).stdout
    return {(m['path'], m['machine']): m['variables'] for m in json.loads(out)['machines']}


def page_variables(dbg):
    sc = dbg.data()
    return {(m['path'], m['name']): {v['name']: v['value'] for v in m['variables']} for m in sc['machines']}


def export(korvex, dbg, folder):
    # The run so far holds a variable set from the page (controls()): the saved test sets it too.
    frame = dbg.state()['frame']
    reply = dbg.ok('export', file='saved_test.json')
    saved = pathlib.Path(reply['file'])
    check(saved.parent == folder and reply['frames'] == frame and reply['expectations'] > 0, f'the export: {reply}')
    sets = [e for e in json.loads(saved.read_text())['input'] if 'set' in e]
    check(len(sets) == 1 and sets[0]['set']['value'] == 41, f'the saved input script sets the variable: {sets}')
    check(any(e.get('variable') == 'launches' and e.get('equals') == 41 for e in json.loads(saved.read_text())['expect']),
          'the saved test expects the value set')
    r = subprocess.run([korvex, 'test', str(saved)], capture_output=True, text=True)
    check(r.returncode == 0, f'korvex test passes on the saved test: {r.stdout} {r.stderr}')
    status, reply = dbg.control('export', file='saved_test.json')
    check(status == 409, f'an export does not replace a file: {status} {reply}')
    # A saved test fails once the behaviour differs: here, its expected count.
    scene = json.loads(saved.read_text())
    for e in scene['expect']:
        if e.get('variable') == 'count':
            e['equals'] += 1
    saved.write_text(json.dumps(scene))
    r = subprocess.run([korvex, 'test', str(saved)], capture_output=True, text=True)
    check(r.returncode == 1, f'a changed expectation fails: {r.returncode}')
    chosen = dbg.ok('export', file='chosen.json', expect=[{'object': 'Launcher', 'variable': 'count'},
                                                         {'object': 'Launcher', 'state': True}])
    check(chosen['expectations'] == 2, f'the chosen values only: {chosen}')


def dbg_scene(dbg):
    return pathlib.Path(dbg.proc.args[2])


def controls(korvex, dbg):
    launch = next(e for e in trace_entries(korvex, SCENE, 600) if e['state'] == 'Launch')
    s = dbg.ok('break', breakpoint={'kind': 'state', 'state': 'Launch', 'object': 'Launcher'})
    check(len(s['breakpoints']) == 1, f'one breakpoint listed: {s["breakpoints"]}')
    dbg.ok('speed', speed='max')
    dbg.ok('run')
    s = dbg.wait_paused()
    check(s['frame'] == launch['frame'] + 1, f'the state breakpoint pauses after frame {launch["frame"]}: {s["frame"]}')
    check([h['frame'] for h in s['hits']] == [launch['frame']] and 'Launch' in s['hits'][0]['what'],
          f'the hit names the entry: {s["hits"]}')
    check(s['active'].get('Launcher/Countdown') == 'Launch', f'the active states: {s["active"]}')

    s = dbg.ok('step')
    check(s['frame'] == launch['frame'] + 2 and not s['running'], f'step plays one frame: {s["frame"]}')
    target = s['frame'] + 25
    dbg.ok('run_to', frame=target)
    s = dbg.wait_paused()
    check(s['frame'] == target, f'run_to stops at {target}: {s["frame"]}')

    back = launch['frame'] - 30
    s = dbg.ok('back_to', frame=back)
    check(s['frame'] == back, f'back_to goes to {back}: {s["frame"]}')
    want = dump_variables(korvex, SCENE, back)
    got = page_variables(dbg)
    for key, variables in want.items():
        for name, value in variables.items():
            check(got.get(key, {}).get(name) == value,
                  f'after going back, {key} {name} is {got.get(key, {}).get(name)!r}; the dump at frame {back} says {value!r}')

    # Forward again: the same run, so the breakpoint hits at the same frame.
    dbg.ok('run')
    s = dbg.wait_paused()
    check(s['frame'] == launch['frame'] + 1, f'the replayed run hits at the same frame again: {s["frame"]}')

    # Events and log lines: each pauses after the frame of its first record in the trace.
    records = [json.loads(line) for line in subprocess.run(
        [korvex, 'run', str(dbg_scene(dbg)), '--frames', '600', '--trace', '-'], capture_output=True, text=True,
        check=True).stdout.splitlines()]
    dbg.ok('unbreak', id=s['breakpoints'][0]['id'])
    for point, first in [
        ({'kind': 'event', 'event': 'LAUNCHED', 'object': 'Tower'},
         lambda r: r['type'] == 'event' and r['event'] == 'LAUNCHED' and r['path'] == 'Tower'),
        ({'kind': 'log', 'pattern': 'Liftoff'}, lambda r: r['type'] == 'log' and 'Liftoff' in r['text']),
        ({'kind': 'log', 'level': 'warning'}, None),
    ]:
        dbg.ok('back_to', frame=0)
        s = dbg.ok('break', breakpoint=point)
        dbg.ok('run_to', frame=500)
        s = dbg.wait_paused()
        want = next(r['frame'] for r in records if first(r)) + 1 if first else 500
        check(s['frame'] == want, f'{point} pauses at {want}: {s["frame"]} {s["hits"]}')
        dbg.ok('unbreak', id=s['breakpoints'][0]['id'])

    # A condition: count drops to 1 at a known frame.
    dbg.ok('back_to', frame=0)
    dbg.ok('break', breakpoint={'kind': 'variable', 'condition': 'count <= 1'})
    dbg.ok('run')
    s = dbg.wait_paused()
    vars_now = page_variables(dbg)
    check(vars_now[('Launcher', 'Countdown')]['count'] == 1, f'the condition holds where it paused: {vars_now}')
    check(s['hits'] and 'count' in s['hits'][0]['what'] and s['hits'][0]['frame'] == s['frame'] - 1,
          f'the condition is named, with the frame that made it true: {s["hits"]} at {s["frame"]}')

    # Setting a variable is replayed by a jump back over it.
    s = dbg.ok('set', object='Tower', variable='launches', value=41)
    frame = s['frame']
    dbg.ok('step')
    dbg.ok('step')
    dbg.ok('back_to', frame=frame + 1)
    check(page_variables(dbg)[('Tower', 'Watch')]['launches'] == 41, 'a variable set is kept across a jump back')

    # The variables of the machines the page shows come with each state.
    s = dbg.ok('watch', machines=['Tower/Watch'])
    check(list(s['variables']) == ['Tower/Watch'] and s['variables']['Tower/Watch']['launches'] == 41,
          f'the watched machine\'s variables: {s["variables"]}')
    s = dbg.ok('watch', machines=[])
    check(s['variables'] == {}, f'none watched: {s["variables"]}')

    # A page that connects gets the state as it is at once.
    stream = EventStream(dbg)
    deadline = time.time() + 10
    while stream.last is None and time.time() < deadline:
        time.sleep(0.02)
    check(stream.status == 200 and stream.last is not None and stream.last['frame'] == dbg.state()['frame'],
          f'the stream starts from the current state: {stream.status} {stream.last and stream.last["frame"]}')
    stream.close()

    # Conditions as the page writes them: read, or refused with what is wrong.
    for condition, accepted in [('count >= 10', True), ('count<=1', True), ('status == "a<b"', True),
                                ('alive == false', True), ('x != -2.5e3', True), ('status >= "a"', False),
                                ('== 3', False), ('count >=', False), ('count => 3', False), ('count = 3', False),
                                ('count == three', False)]:
        status, reply = dbg.control('break', breakpoint={'kind': 'variable', 'condition': condition})
        check((status == 200) == accepted, f'condition {condition!r}: {status} {reply}')
        if status == 200:
            dbg.ok('unbreak', id=reply['breakpoints'][-1]['id'])

    for message, why in [
        ({'command': 'run_to', 'frame': 0}, 'run_to a past frame'),
        ({'command': 'back_to', 'frame': 10 ** 8}, 'back_to a later frame'),
        ({'command': 'run_to', 'frame': -1}, 'a negative frame'),
        ({'command': 'back_to', 'frame': 'x'}, 'a frame as text'),
        ({'command': 'speed', 'speed': 0}, 'speed 0'),
        ({'command': 'press', 'button': 'Nope'}, 'an undeclared button'),
        ({'command': 'mouse', 'position': [1]}, 'a short position'),
        ({'command': 'set', 'object': 'Tower', 'variable': 'launches', 'value': 'x'}, 'a value of another kind'),
        ({'command': 'break', 'breakpoint': {'kind': 'log', 'pattern': '('}}, 'a bad pattern'),
        ({'command': 'break', 'breakpoint': {'kind': 'variable', 'condition': 'count ~ 3'}}, 'a bad condition'),
        ({'command': 'break', 'breakpoint': {'kind': 'what'}}, 'an unknown kind'),
        ({'command': 'export', 'file': '../x.json'}, 'an export outside the folder'),
        ({'command': 'fly'}, 'an unknown command'),
        ({'command': 'watch', 'machines': 'Tower/Watch'}, 'watch without an array'),
        ({'command': 'watch', 'machines': ['x'] * 201}, 'watch of too many machines'),
    ]:
        body = json.dumps(message).encode()
        status, _, data = dbg.request('POST', '/control', body)
        check(status == 400 and 'error' in json.loads(data), f'{why}: {status} {data[:200]}')


def refusals(dbg):
    body = json.dumps({'command': 'state'}).encode()
    cases = [
        ('no token', dict(method='GET', path='/state', token=False), 403),
        ('no token on the page', dict(method='GET', path='/', token=False), 403),
        ('a wrong token', dict(method='GET', path='/state?token=' + '0' * len(dbg.token), token=False), 403),
        ('a token one digit short', dict(method='GET', path='/state?token=' + dbg.token[:-1], token=False), 403),
        ('a control without token', dict(method='POST', path='/control', body=body, token=False), 403),
        ('a wrong Host', dict(method='GET', path='/state', headers={'Host': 'attacker.example:' + str(dbg.port)}), 403),
        ('a Host with another port', dict(method='GET', path='/state', headers={'Host': dbg.hostname + ':1'}), 403),
        ('no Host', dict(method='GET', path='/state', headers={'Host': None}), 403),
        ('an oversized body', dict(method='POST', path='/control', body=b'{"command":"state","x":"' + b'a' * 70000 + b'"}'), 413),
        ('malformed JSON', dict(method='POST', path='/control', body=b'{"command": "run"'), 400),
        ('JSON that is not an object', dict(method='POST', path='/control', body=b'[1, 2]'), 400),
        ('a command that is not text', dict(method='POST', path='/control', body=b'{"command": 3}'), 400),
        ('JSON nested too deep', dict(method='POST', path='/control', body=b'[' * 5000 + b']' * 5000), 400),
        ('bytes that are not UTF-8', dict(method='POST', path='/control', body=b'{"command": "\xff\xfe"}'), 400),
        ('an unknown address', dict(method='GET', path='/nothing'), 404),
    ]
    for why, req, want in cases:
        headers = dict(req.get('headers', {}))
        headers.setdefault('Origin', 'http://attacker.example')
        status, got_headers, data = dbg.request(req['method'], req['path'], req.get('body'), headers, req.get('token', True))
        check(status == want, f'{why}: {status}, expected {want} ({data[:120]!r})')
        check(not any(k.lower().startswith('access-control-') for k in got_headers), f'{why}: a CORS header {got_headers}')
        if status >= 400:
            check(dbg.token.encode() not in data, f'{why}: the answer holds the token')
    status, headers, page = dbg.request('GET', '/', headers={'Origin': 'http://attacker.example'})
    check(status == 200 and "script-src 'sha256-" in headers.get('Content-Security-Policy', ''),
          f'the page comes with its policy: {headers}')
    check(not any(k.lower().startswith('access-control-') for k in headers), f'the page has a CORS header: {headers}')
    check(dbg.request('GET', '/state', headers={'Host': 'localhost:' + str(dbg.port)})[0] == 200,
          'localhost names the loopback address too')
    check(dbg.request('GET', '/state')[0] == 200, 'the server still answers after the refusals')


def class_wide_flag(korvex, folder):
    # The fire bolt's hit flag is kept by its class for the whole process: going back from a frame
    # where it is raised must not start the replay with it raised.
    scene = folder / 'wand.json'
    scene.write_text((SOURCE / 'examples' / 'wand.json').read_text())
    dump = lambda frames: json.loads(subprocess.run([korvex, 'run', str(scene), '--frames', str(frames), '--dump', '-'],
                                                    capture_output=True, text=True, check=True).stdout)
    rig = lambda d: next(o for o in d['objects'] if o['path'] == 'Rig')['components'][0]['state']
    dbg = Debugger(korvex, scene)
    try:
        dbg.ok('speed', speed='max')
        dbg.ok('run_to', frame=45)
        dbg.wait_paused()
        status, raised = dbg.control('object', object='Rig')
        check(status == 200 and raised['components'][0]['state'] == rig(dump(45)),
              f'the object at frame 45 is as the dump shows it: {raised}')
        dbg.ok('back_to', frame=5)
        status, replayed = dbg.control('object', object='Rig')
        check(replayed['components'][0]['state'] == rig(dump(5)),
              f'after going back to frame 5, Rig is as the dump at 5 shows it: {replayed["components"][0]["state"]}')
        check(dbg.control('object', object='Nobody')[0] == 404, 'an unknown object is a 404')
    finally:
        dbg.stop()


def checkpoint(korvex, folder):
    # With the checkpoint 30 frames behind: paused at 75, it is played to 45, where the bolt's
    # class-wide hit flag is up while the running world's is down. Each world must keep its own.
    scene = folder / 'wand.json'
    scene.write_text((SOURCE / 'examples' / 'wand.json').read_text())
    dump = lambda frames: json.loads(subprocess.run([korvex, 'run', str(scene), '--frames', str(frames), '--dump', '-'],
                                                    capture_output=True, text=True, check=True).stdout)
    rig = lambda d: next(o for o in d['objects'] if o['path'] == 'Rig')['components'][0]['state']
    check(rig(dump(45))['wandHit'] and not rig(dump(75))['wandHit'], 'the fixture: the flag is up at 45, down at 75')
    dbg = Debugger(korvex, scene, env=dict(os.environ, KORVEX_DEBUG_CHECKPOINT_FRAMES='30'))
    try:
        dbg.ok('speed', speed='max')
        dbg.ok('run_to', frame=75)
        dbg.wait_paused()
        deadline = time.time() + 60
        while dbg.state()['checkpoint'] != 45 and time.time() < deadline:
            time.sleep(0.05)
        check(dbg.state()['checkpoint'] == 45, f'the checkpoint is played to 45: {dbg.state()["checkpoint"]}')
        for _ in range(3):
            dbg.ok('step')
        check(dbg.control('object', object='Rig')[1]['components'][0]['state'] == rig(dump(78)),
              'the running world keeps its own class-wide values while the checkpoint plays')
        s = dbg.ok('back_to', frame=50)
        check(s['checkpoint'] != 45, f'the jump to 50 replays from the checkpoint at 45: {s["checkpoint"]}')
        check(dbg.control('object', object='Rig')[1]['components'][0]['state'] == rig(dump(50)),
              f'from the checkpoint, frame 50 is as the dump shows it')
        want = {(m['path'], m['machine']): m['variables'] for m in dump(50)['machines']}
        got = page_variables(dbg)
        check(all(got[k] == v for k, v in want.items()), f'the variables at 50: {got} {want}')
        # The recorder came with it: the run's data holds the frames before the checkpoint too.
        entries = dbg.data()['machines'][0]['entries']
        check(entries and entries[0][0] == 0, f'the timeline starts at frame 0: {entries[:3]}')
        def run_until_checkpoint(frame, at):
            dbg.ok('run_to', frame=frame)
            dbg.wait_paused()
            deadline = time.time() + 60
            while dbg.state()['checkpoint'] != at and time.time() < deadline:
                time.sleep(0.05)
            check(dbg.state()['checkpoint'] == at, f'the checkpoint is played to {at}: {dbg.state()["checkpoint"]}')

        # The checkpoint's world is the run's: taken at its own frame, every object is as a replay
        # from frame 0 (korvex run --dump) shows it.
        run_until_checkpoint(100, 70)
        dbg.ok('back_to', frame=70)
        for want in dump(70)['objects']:
            status, got = dbg.control('object', object=want['path'])
            check(status == 200 and got == want, f'{want["path"]} at 70, from the checkpoint: {got} {want}')
        # An input before the checkpoint's frame makes it another run: it is dropped (a new one may
        # already be played, but not past the input).
        run_until_checkpoint(130, 100)
        dbg.ok('back_to', frame=60)
        s = dbg.ok('press', button='Fire1')
        check(s['checkpoint'] is None or s['checkpoint'] <= 60, f'an input at 60 drops the checkpoint at 100: {s["checkpoint"]}')
    finally:
        dbg.stop()


def lines_while_loading(korvex, folder):
    # A component that logs as it is created: the page's log has the line at frame 0, after a
    # jump back as well (the replay loads the scene again).
    scene = folder / 'rootless.json'
    scene.write_text(json.dumps({'format': 'korvex-scene', 'version': 1, 'objects': [{'name': 'Body', 'components': [
        {'class': 'SkinnedMeshRenderer'}, {'class': 'BoneSetter', 'fields': {'boneNames': ['Hips']}}]}]}))
    dbg = Debugger(korvex, scene)
    try:
        for _ in range(2):
            log = dbg.data()['log']
            check(any(r[0] == 0 and r[1] == 'error' and r[2] == 'Root object is not set!' for r in log),
                  f'the line logged while loading is in the log at frame 0: {log[:3]}')
            dbg.ok('step')
            dbg.ok('back_to', frame=0)
    finally:
        dbg.stop()


def indexed_set(korvex, folder):
    # Two siblings of one name: the page names the second by its indexed path, and so does the
    # saved input script; korvex test must load it and set the second one's variable only.
    machine = {'name': 'Main', 'variables': [{'name': 'n', 'type': 'int', 'value': 0}], 'states': [{'name': 'Idle'}]}
    scene = folder / 'twins.json'
    scene.write_text(json.dumps({'format': 'korvex-scene', 'version': 1, 'objects': [
        {'name': 'Root', 'children': [{'name': 'Kid', 'machines': [machine]}, {'name': 'Kid', 'machines': [machine]}]}]}))
    dbg = Debugger(korvex, scene)
    try:
        dbg.ok('step')
        dbg.ok('set', object='Root/Kid[1]', variable='n', value=7)
        dbg.ok('step')
        check(page_variables(dbg)[('Root/Kid[1]', 'Main')]['n'] == 7 and page_variables(dbg)[('Root/Kid', 'Main')]['n'] == 0,
              f'the set reaches the second Kid only: {page_variables(dbg)}')
        saved = pathlib.Path(dbg.ok('export', file='twins_test.json')['file'])
        doc = json.loads(saved.read_text())
        check([e['set']['object'] for e in doc['input'] if 'set' in e] == ['Root/Kid[1]'],
              f'the saved set names the object by its path: {doc["input"]}')
        want = {(e['object'], e['variable']): e['equals'] for e in doc['expect'] if 'variable' in e}
        check(want == {('Root/Kid', 'n'): 0, ('Root/Kid[1]', 'n'): 7}, f'the saved expectations: {doc["expect"]}')
        r = subprocess.run([korvex, 'test', str(saved)], capture_output=True, text=True)
        check(r.returncode == 0, f'korvex test passes on a set on an indexed path: {r.stdout} {r.stderr}')
    finally:
        dbg.stop()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    korvex = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        folder = pathlib.Path(work)
        scene = folder / 'hello.json'
        scene.write_text(SCENE.read_text())
        dbg = Debugger(korvex, scene)
        try:
            refusals(dbg)
            controls(korvex, dbg)
            export(korvex, dbg, folder)
        finally:
            err = dbg.stop()
        class_wide_flag(korvex, folder)
        checkpoint(korvex, folder)
        lines_while_loading(korvex, folder)
        indexed_set(korvex, folder)
    check(dbg.token not in err, 'the token is written to standard error')
    check(dbg.proc.returncode == 0, f'the debugger ends cleanly on SIGTERM: {dbg.proc.returncode} {err[-500:]}')

    # --open starts the system's browser on a page of this user's alone that leads to the address,
    # so that the token is on no command line; the page goes with the debugger.
    with tempfile.TemporaryDirectory() as work:
        opener = pathlib.Path(work) / 'xdg-open'
        opener.write_text('#!/bin/sh\necho "$@" > "$(dirname "$0")/opened"\n')
        opener.chmod(0o755)
        dbg = Debugger(korvex, SCENE, '--open', env=dict(os.environ, PATH=work + os.pathsep + os.environ.get('PATH', '')))
        deadline = time.time() + 10
        while not (pathlib.Path(work) / 'opened').exists() and time.time() < deadline:
            time.sleep(0.05)
        opened = (pathlib.Path(work) / 'opened').read_text().strip() if (pathlib.Path(work) / 'opened').exists() else ''
        page = pathlib.Path(opened) if opened.startswith('/') else None
        page_text = page.read_text() if page and page.is_file() else ''
        page_mode = page.stat().st_mode & 0o777 if page and page.is_file() else None
        folder_mode = page.parent.stat().st_mode & 0o777 if page and page.is_file() else None
        dbg.stop()
        check(dbg.token not in opened, f'--open puts the token on the browser\'s command line: {opened!r}')
        check(f'url={dbg.url}"' in page_text, f'--open opens a page that leads to the address: {page_text!r}')
        check(page_mode == 0o600 and folder_mode == 0o700,
              f'the page and its folder are the user\'s alone: {page_mode and oct(page_mode)} {folder_mode and oct(folder_mode)}')
        check(page is not None and not page.exists(), 'the page is removed when the debugger ends')

    # Another address of this machine, where there is one: a warning, and the Host it names.
    other = None
    try:
        names = subprocess.run(['hostname', '-I'], capture_output=True, text=True, timeout=10).stdout.split()
        other = next((a for a in names if '.' in a and not a.startswith('127.')), None)
    except (OSError, subprocess.SubprocessError):
        pass
    if other:
        dbg = Debugger(korvex, SCENE, '--bind', other)
        status = dbg.request('GET', '/state')[0]
        refused = dbg.request('GET', '/state', headers={'Host': '127.0.0.1:' + str(dbg.port)})[0]
        err = dbg.stop()
        check(dbg.hostname == other and 'warning' in err and other in err, f'--bind {other} warns: {err!r}')
        check(status == 200 and refused == 403, f'--bind {other}: its own Host {status}, another {refused}')
        check(dbg.token not in err, 'the warning holds the token')

    for address in ('0.0.0.0', '::', 'localhost', '300.1.1.1'):
        r = subprocess.run([korvex, 'debug', str(SCENE), '--bind', address], capture_output=True, text=True, timeout=30)
        check(r.returncode == 2 and '--bind' in r.stderr, f'--bind {address}: {r.returncode} {r.stderr!r}')
    r = subprocess.run([korvex, 'debug', str(SOURCE / 'no-such-scene.json')], capture_output=True, text=True, timeout=30)
    check(r.returncode == 2 and 'no-such-scene' in r.stderr, f'a missing scene: {r.returncode} {r.stderr!r}')

    if failures:
        print('\n'.join('FAIL ' + f for f in failures))
        sys.exit(1)
    print('debug server: all checks passed')


if __name__ == '__main__':
    main()
