#!/usr/bin/env python3
"""What watching a run in `korvex debug` costs, with a client that does what the page does.

Writes a scene of MACHINES machines (bench/scene_generator.py), then, in the same run:
  - times `korvex run SCENE --frames FRAMES` (the peer) for its frames per second;
  - starts `korvex debug SCENE`, connects an event stream and fetches the run's data once a second
    (as the page does while the run plays), runs to frame FRAMES as fast as it can, and gives its
    frames per second, the ratio to the peer, and the state updates that reached the client per
    second;
  - jumps back, each the median of RUNS: from frame JUMP to 0 (a rebuild); from 4 x JUMP back by
    JUMP frames at once after the pause of a run as fast as it can (the checkpoint, played on its
    own thread, trails the run) and once the checkpoint is exactly in place (with the time it took
    after the pause); and from 4 x JUMP back by one frame
    with the checkpoint (the longest replay from it). The debugger keeps its checkpoint JUMP frames
    behind (KORVEX_DEBUG_CHECKPOINT_FRAMES).

    bench/debug_bench.py [--korvex build/release/bin/korvex] [--machines 1000] [--frames 10000] [--jump 10000] [--runs 3]
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(ROOT / 'tests' / 'debug'))
from debugger import Debugger, EventStream  # noqa: E402


def run_fps(korvex, scene, frames, runs, extra=()):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run([korvex, 'run', str(scene), '--frames', str(frames), '-q', *extra], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            sys.exit(f'debug_bench: korvex run exited with {done.returncode}: {done.stderr[-400:]}')
    # The load is outside the frames: a zero-frame run measures it.
    load = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([korvex, 'run', str(scene), '--frames', '0', '-q'], stdout=subprocess.DEVNULL, check=True)
        load.append(time.perf_counter() - start)
    return frames / max(1e-9, statistics.median(times) - statistics.median(load))


def debug_fps(dbg, frames):
    stream = EventStream(dbg)
    while stream.last is None:
        time.sleep(0.01)
    stop = threading.Event()
    fetched = [0]

    def page_fetches():
        # As the page: at once when the data changes, then at most once a second.
        while True:
            dbg.data()
            fetched[0] += 1
            if stop.wait(1.0):
                break

    fetcher = threading.Thread(target=page_fetches, daemon=True)
    fetcher.start()
    dbg.ok('speed', speed='max')
    before = stream.count
    start = time.perf_counter()
    dbg.ok('run_to', frame=frames)
    while True:
        s = dbg.state()
        if not s['running']:
            break
        time.sleep(0.005)
    elapsed = time.perf_counter() - start
    updates = stream.count - before
    stop.set()
    fetcher.join()
    stream.close()
    return s['frame'] / elapsed, updates / elapsed, fetched[0]


def go(dbg, frame):
    f = dbg.state()['frame']
    if f > frame:
        dbg.ok('back_to', frame=frame)
    elif f < frame:
        dbg.ok('run_to', frame=frame)
        dbg.wait_paused(600)


def wait_checkpoint(dbg, frame):
    start = time.perf_counter()
    while dbg.state()['checkpoint'] != frame:
        time.sleep(0.005)
    return time.perf_counter() - start


def jump(dbg, start_frame, to, runs, checkpoint=None):
    """The median time of a jump from start_frame back to `to`; with `checkpoint`, once the
    checkpoint is in place at that frame (and the time it took to get there)."""
    times, waits = [], []
    for _ in range(runs):
        go(dbg, start_frame)
        if checkpoint is not None:
            waits.append(wait_checkpoint(dbg, checkpoint))
        t = time.perf_counter()
        s = dbg.ok('back_to', frame=to)
        times.append(time.perf_counter() - t)
        assert s['frame'] == to, s
    return statistics.median(times), (statistics.median(waits) if waits else 0.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--korvex', default=str(ROOT / 'build/release/bin/korvex'))
    parser.add_argument('--machines', type=int, default=1000)
    parser.add_argument('--frames', type=int, default=10000)
    parser.add_argument('--jump', type=int, default=10000)
    parser.add_argument('--runs', type=int, default=3)
    a = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        scene = pathlib.Path(work) / 'scene.json'
        subprocess.run([sys.executable, str(HERE / 'scene_generator.py'), str(a.machines), str(scene)], check=True)
        peer = run_fps(a.korvex, scene, a.frames, a.runs)
        # The same recorder the page's data comes from, in korvex run: what recording alone costs.
        recorded = run_fps(a.korvex, scene, a.frames, a.runs, ('--report-data', os.devnull, '--snapshots', 'none'))
        dbg = Debugger(a.korvex, scene, env=dict(os.environ, KORVEX_DEBUG_CHECKPOINT_FRAMES=str(a.jump)))
        try:
            watched = []
            for _ in range(a.runs):
                dbg.ok('back_to', frame=0)
                watched.append(debug_fps(dbg, a.frames))
            fps, updates, fetches = sorted(watched)[len(watched) // 2]
            to_start, _ = jump(dbg, a.jump, 0, a.runs)
            late = 4 * a.jump
            # At once after the pause of a run as fast as it can: from the checkpoint where it trails.
            from_zero, _ = jump(dbg, late, late - a.jump, a.runs)
            onto, built = jump(dbg, late, late - a.jump, a.runs, checkpoint=late - a.jump)
            worst, _ = jump(dbg, late, late - 1, a.runs, checkpoint=late - a.jump)
        finally:
            dbg.stop()
    print(f'{a.machines} machines, {a.frames} frames')
    print(f'  korvex run:            {peer:10.0f} frames/s')
    print(f'  korvex run --report-data: {recorded:7.0f} frames/s  ({recorded / peer:.0%} of korvex run)')
    print(f'  korvex debug, watched: {fps:10.0f} frames/s  ({fps / peer:.0%} of korvex run; {fetches} data fetches)')
    print(f'  updates to the client: {updates:10.1f} /s')
    print(f'  back from {a.jump} to 0:             {to_start:.3f} s (a rebuild)')
    print(f'  back from {late} to {late - a.jump}, at once after the pause: {from_zero:.3f} s')
    print(f'  the checkpoint in place after the pause: {built:.3f} s')
    print(f'  back from {late} to {late - a.jump}, with it: {onto:.3f} s')
    print(f'  back from {late} to {late - 1}, with it:  {worst:.3f} s (a replay of {a.jump - 1} frames from it)')


if __name__ == '__main__':
    main()
