#!/usr/bin/env python3
"""Checks the published JSON Schemas: each is what `korvex schema` writes, every example scene,
golden dump and example trace is valid against its schema, and a few broken documents are not.

Usage: check_schemas.py KORVEX SOURCE_DIR
"""
import copy
import json
import pathlib
import subprocess
import sys
import tempfile

import jsonschema

korvex, source = str(pathlib.Path(sys.argv[1]).resolve()), pathlib.Path(sys.argv[2]).resolve()
failures = []


def korvex_out(*args):
    return subprocess.run([korvex, *args], check=True, capture_output=True, text=True).stdout


def validator(name):
    text = korvex_out("schema", name)
    published = source / "docs" / "schemas" / f"{name}.schema.json"
    if published.read_text() != text:
        failures.append(f"{published} is not current: build/debug/bin/korvex schema {name} > {published}")
    schema = json.loads(text)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


def expect_valid(v, doc, where):
    for e in v.iter_errors(doc):
        failures.append(f"{where}: /{'/'.join(map(str, e.absolute_path))}: {e.message[:200]}")


def expect_invalid(v, doc, what):
    if v.is_valid(doc):
        failures.append(f"accepted a broken document: {what}")


scene, dump, trace = validator("scene"), validator("dump"), validator("trace")
examples = sorted((source / "examples").glob("*.json"))
goldens = sorted((source / "tests" / "cli" / "golden").glob("*.json"))
assert examples and goldens, "no examples or golden files found"

for path in examples:
    expect_valid(scene, json.loads(path.read_text()), path)
for path in goldens:
    expect_valid(dump, json.loads(path.read_text()), path)
with tempfile.TemporaryDirectory() as tmp:
    for path in examples:
        out = pathlib.Path(tmp) / (path.stem + ".jsonl")
        subprocess.run([korvex, "run", str(path), "--frames", "300", "--trace", str(out)],
                       cwd=tmp, capture_output=True)
        for n, line in enumerate(out.read_text().splitlines(), 1):
            expect_valid(trace, json.loads(line), f"trace of {path.name}, line {n}")

# Broken documents, each one change away from a valid one.
hello = json.loads((source / "examples" / "hello.json").read_text())


def first_action(doc):
    for obj in doc["objects"]:
        for m in obj.get("machines", []):
            for s in m["states"]:
                if s.get("actions"):
                    return s["actions"][0]
    raise AssertionError("hello.json has no action")


def broken_scene(change):
    doc = copy.deepcopy(hello)
    change(doc)
    return doc


expect_invalid(scene, broken_scene(lambda d: first_action(d).update({"class": "SetIntVlaue"})), "an unknown action class")
expect_invalid(scene, broken_scene(lambda d: first_action(d)["params"].update({"noSuchParam": 1})), "an unknown parameter")
expect_invalid(scene, {"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [{"name": "M",
               "states": [{"name": "S", "actions": [{"class": "SetIntValue",
                                                    "params": {"intVariable": {"var": "n"}, "intValue": 2.5}}]}]}]}]},
               "a float for an int parameter")
expect_invalid(scene, {"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [{"name": "M",
               "states": [{"name": "S", "actions": [{"class": "WriteLog", "params": {"text": "x", "level": "loud"}}]}]}]}]},
               "an enumeration member that does not exist")
expect_invalid(scene, {"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [{"name": "M",
               "states": [{"name": "S", "actions": [{"class": "SetIntValue", "params": {"intValue": 2}}]}]}]}]},
               "a required parameter left out")
expect_invalid(scene, {"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "layer": 32}]}, "layer 32")
expect_invalid(scene, {"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [{"name": "M",
               "states": [{"name": "S", "actions": [{"class": "Wait", "params": {"time": -1}}]}]}]}]},
               "a negative Wait time (a declared range)")
expect_invalid(scene, {"format": "korvex-scene", "version": 1, "input": [{"frame": 3}]}, "an input entry with no key")

golden = json.loads(goldens[0].read_text())
no_frame = copy.deepcopy(golden)
del no_frame["frame"]
expect_invalid(dump, no_frame, "a dump without its frame")
expect_invalid(trace, {"frame": 0, "time": 0, "type": "event", "object": "A", "path": "A", "machine": "M", "state": "S",
                       "event": "GO", "outcome": "lost"}, "an event with an unknown outcome")
expect_invalid(trace, {"frame": 0, "time": 0, "type": "teleport"}, "an unknown record type")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"schemas: {len(examples)} examples, {len(goldens)} golden dumps and their traces are valid; broken documents refused")
