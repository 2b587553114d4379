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

# Expectations and test settings, on a small scene that has what they name, so that the loader
# can say the same: the schema and the loader agree on every good entry and on every bad one.
fixture = {"format": "korvex-scene", "version": 1, "objects": [
    {"name": "A", "components": [{"class": "Camera"}], "children": [{"name": "Kid"}],
     "machines": [{"name": "M", "events": ["GO"], "variables": [{"name": "n", "type": "int"},
                                                                {"name": "path", "type": "vector[]", "value": [[0, 0, 0]]}],
                   "states": [{"name": "S", "transitions": [{"event": "GO", "to": "S"}]}]}]}]}
good_entries = [
    {"frame": 10, "object": "A", "variable": "n", "equals": 0},
    {"object": "A", "machine": "M", "variable": "n", "near": 0.5, "tolerance": 1},
    {"object": "A", "variable": "path", "near": [[0, 0, 0]]},
    {"object": "A", "state": "S"},
    {"object": "A", "component": "Camera", "field": "fieldOfView", "equals": 60},
    {"object": "A/Kid", "active": True},
    {"object": "A", "position": [0, 0, 0], "tolerance": 0.001},
    {"log": "^x$", "level": "info"},
    {"frame": 3, "log": ".", "level": "error", "never": True},
    {"object": "A", "machine": "M", "event": "GO", "count": 1},
    {"event": "GO", "count": 0},
]
bad_entries = [
    ("no kind", {"object": "A", "equals": 3}),
    ("an unknown kind", {"object": "A", "colour": [1, 0, 0]}),
    ("two kinds", {"object": "A", "variable": "n", "state": "S", "equals": 0}),
    ("a key of another kind", {"object": "A", "state": "S", "equals": 0}),
    ("a variable without its object", {"variable": "n", "equals": 0}),
    ("a variable without equals or near", {"object": "A", "variable": "n"}),
    ("equals and near together", {"object": "A", "variable": "n", "equals": 0, "near": 0}),
    ("a tolerance with equals", {"object": "A", "variable": "n", "equals": 0, "tolerance": 1}),
    ("near a string", {"object": "A", "variable": "n", "near": "0"}),
    ("a field without its component", {"object": "A", "field": "fieldOfView", "equals": 60}),
    ("an event without its count", {"object": "A", "event": "GO"}),
    ("an event's machine without its object", {"machine": "M", "event": "GO", "count": 1}),
    ("a count of -1", {"object": "A", "event": "GO", "count": -1}),
    ("a frame as a string", {"frame": "3", "log": "x"}),
    ("a negative frame", {"frame": -1, "log": "x"}),
    ("an active flag as a string", {"object": "A", "active": "yes"}),
    ("a position of two numbers", {"object": "A", "position": [0, 0]}),
    ("a negative tolerance", {"object": "A", "position": [0, 0, 0], "tolerance": -1}),
    ("an empty pattern", {"log": ""}),
    ("an unknown log level", {"log": "x", "level": "loud"}),
    ("never as a string", {"log": "x", "never": "true"}),
    ("an empty object name", {"object": "", "state": "S"}),
    ("an entry that is not an object", ["A", "S"]),
]
good_tests = [{"frames": 600}, {"seconds": 2.5, "requires": ["network"]}, {}]
bad_tests = [
    ("frames and seconds", {"frames": 10, "seconds": 1}),
    ("negative frames", {"frames": -1}),
    ("fixtures as a string", {"requires": "network"}),
    ("an empty fixture name", {"requires": [""]}),
    ("an unknown test setting", {"frame": 10}),
    ("test settings that are not an object", [600]),
]


def validates(doc):
    """Whether `korvex validate` accepts the scene, and its messages."""
    with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
        json.dump(doc, f)
        f.flush()
        done = subprocess.run([korvex, "validate", f.name], capture_output=True, text=True)
    return done.returncode == 0, done.stderr.strip()


def with_part(key, value):
    doc = copy.deepcopy(fixture)
    doc[key] = value
    return doc


for what, docs in (("expect", [with_part("expect", [e]) for e in good_entries]),
                   ("test", [with_part("test", t) for t in good_tests])):
    for doc in docs:
        expect_valid(scene, doc, f"good {what} {json.dumps(doc[what])}")
        ok, err = validates(doc)
        if not ok:
            failures.append(f"the loader refused a good {what} {json.dumps(doc[what])}: {err}")
for what, key, cases in (("expect", "expect", [(w, [e]) for w, e in bad_entries]), ("test", "test", bad_tests)):
    for name, value in cases:
        doc = with_part(key, value)
        expect_invalid(scene, doc, f"{what}: {name}")
        if validates(doc)[0]:
            failures.append(f"the loader accepted a bad {what} ({name}) that the schema refuses")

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
