#!/usr/bin/env python3
"""The language server on a large scene, with a client in the same run: the time from an edit to
its diagnostics and the time of completion, on the scene of the load benchmark
(bench/scene_generator.py, 10,000 objects by default), next to `korvex validate` of the same file
(the loader's whole check as a process) and to the round trip of a request that does no work.

Each edit misspells a transition's target in an object in the middle or at the end of the file
(and the next one puts it back), and the diagnostics of that version are awaited. Completion is
asked right after an edit that leaves `"class": "Se` being typed (the last reading is then older
than the text), and at a transition's target with the reading current.

Usage: bench/lsp_bench.py [--korvex build/release/bin/korvex] [--objects 10000] [--edits 20]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "lsp"))
from lsp_client import Client  # noqa: E402


def position(text, offset):
    line = text.count("\n", 0, offset)
    return {"line": line, "character": offset - (text.rfind("\n", 0, offset) + 1)}


def summary(name, times, peer=None):
    ms = sorted(t * 1000 for t in times)
    median = statistics.median(ms)
    ratio = f"{median / (peer * 1000):8.2f}" if peer else f"{'':>8}"
    print(f"{name:<40} {median:9.1f} {ms[int(0.9 * (len(ms) - 1))]:9.1f} {ms[-1]:9.1f} {ratio}")
    return median / 1000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--korvex", default=os.path.join(here, "..", "build", "release", "bin", "korvex"))
    ap.add_argument("--objects", type=int, default=10000)
    ap.add_argument("--edits", type=int, default=20)
    args = ap.parse_args()

    with tempfile.TemporaryDirectory() as work:
        scene = os.path.join(work, "scene.json")
        subprocess.run([sys.executable, os.path.join(here, "scene_generator.py"), str(args.objects), scene], check=True)
        with open(scene, encoding="utf-8") as f:
            text = f.read()
        uri = "file://" + scene

        validate = []
        for _ in range(max(3, args.edits // 4)):
            start = time.perf_counter()
            subprocess.run([args.korvex, "validate", scene], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            validate.append(time.perf_counter() - start)

        client = Client(args.korvex)
        client.initialize()
        start = time.perf_counter()
        client.open(uri, text)
        first = client.diagnostics(uri, 1, timeout=300)
        opened = time.perf_counter() - start
        if first:
            sys.exit(f"the generated scene has diagnostics: {first[:3]}")

        # Where the edits go: a transition's target, and a class, in the middle and at the end.
        targets = []
        for k in (args.objects // 2, args.objects - 1):
            obj = text.index(f'"name": "Object{k}"')
            targets.append((text.index('"to": "Wait"', obj) + len('"to": "'), text.index('"class": "WriteLog"', obj) + len('"class": "')))

        version = 1
        after_edit, completion_stale, completion_current, trivial = [], [], [], []
        for i in range(args.edits):
            to, cls = targets[i % len(targets)]
            # A misspelt target and its diagnostic.
            version += 1
            start = time.perf_counter()
            client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version}, "contentChanges": [
                {"range": {"start": position(text, to), "end": position(text, to + 4)}, "text": "Wiat"}]})
            ds = client.diagnostics(uri, version, timeout=60)
            after_edit.append(time.perf_counter() - start)
            if len(ds) != 1 or "did you mean" not in ds[0]["message"]:
                sys.exit(f"unexpected diagnostics after the edit: {ds}")
            # Completion with the reading current.
            start = time.perf_counter()
            reply = client.request("textDocument/completion", {"textDocument": {"uri": uri}, "position": position(text, to + 1)})
            completion_current.append(time.perf_counter() - start)
            if "Wait" not in {item["label"] for item in reply["result"]["items"]}:
                sys.exit(f"no state offered: {reply}")
            # Put it back, and type a class name: completion before the edit has been read.
            version += 1
            client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version}, "contentChanges": [
                {"range": {"start": position(text, to), "end": position(text, to + 4)}, "text": "Wait"},
                {"range": {"start": position(text, cls), "end": position(text, cls + len("WriteLog"))}, "text": "Se"}]})
            typed = text[:cls] + "Se" + text[cls + len("WriteLog"):]
            start = time.perf_counter()
            reply = client.request("textDocument/completion", {"textDocument": {"uri": uri}, "position": position(typed, cls + 2)})
            completion_stale.append(time.perf_counter() - start)
            if "SetIntValue" not in {item["label"] for item in reply["result"]["items"]}:
                sys.exit(f"no class offered: {reply}")
            version += 1
            client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version}, "contentChanges": [
                {"range": {"start": position(typed, cls), "end": position(typed, cls + 2)}, "text": "WriteLog"}]})
            client.diagnostics(uri, version, timeout=60)
            start = time.perf_counter()
            client.request("$/nothing", {})
            trivial.append(time.perf_counter() - start)
        client.close()

    size = len(text.encode()) / 1e6
    print(f"korvex lsp on {args.objects} objects ({size:.1f} MB), {args.edits} edits; times in ms")
    print(f"{'':<40} {'median':>9} {'p90':>9} {'max':>9} {'x peer':>8}")
    peer_validate = summary("korvex validate (peer, whole process)", validate)
    summary("open to first diagnostics", [opened], peer_validate)
    summary("edit to its diagnostics", after_edit, peer_validate)
    peer_trivial = summary("request that does nothing (peer)", trivial)
    summary("completion, reading current", completion_current, peer_trivial)
    summary("completion right after an edit", completion_stale, peer_trivial)


if __name__ == "__main__":
    main()
