#!/usr/bin/env python3
"""Writes a scene of N objects, each with a state machine of three states and six actions (about
2.2 KB of JSON per object), for the scene-loading benchmark.

Usage: scene_generator.py N OUTPUT
"""
import json
import sys


def machine(i):
    return {
        "name": "Patrol",
        "variables": [
            {"name": "count", "type": "int", "value": i % 7},
            {"name": "speed", "type": "float", "value": 1.5},
            {"name": "status", "type": "text", "value": "idle"},
        ],
        "events": ["NEXT", "DONE"],
        "states": [
            {
                "name": "Start",
                "actions": [
                    {"class": "WriteLog", "params": {"text": f"object {i} starts"}},
                    {"class": "SetTextValue", "params": {"textVariable": {"var": "status"}, "textValue": "moving"}},
                ],
                "transitions": [{"event": "FINISHED", "to": "Wait"}],
            },
            {
                "name": "Wait",
                "actions": [
                    {"class": "Wait", "params": {"time": 0.5}},
                    {"class": "AddToInt", "params": {"intVariable": {"var": "count"}, "amount": 1}},
                ],
                "transitions": [{"event": "FINISHED", "to": "Check"}],
            },
            {
                "name": "Check",
                "actions": [
                    {"class": "CompareInt", "params": {"intValue1": {"var": "count"}, "intValue2": 10,
                                                       "equalEvent": "DONE", "lessEvent": "NEXT",
                                                       "greaterEvent": "DONE"}},
                    {"class": "SetTextValue", "params": {"textVariable": {"var": "status"}, "textValue": "checked"}},
                ],
                "transitions": [{"event": "NEXT", "to": "Wait"}, {"event": "DONE", "to": "Start"}],
            },
        ],
    }


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    n = int(sys.argv[1])
    scene = {
        "format": "korvex-scene",
        "version": 1,
        "description": f"{n} objects for the scene-loading benchmark",
        "objects": [
            {
                "name": f"Object{i}",
                "transform": {"position": [i % 100, 0, i // 100], "scale": [1, 1, 1]},
                "machines": [machine(i)],
            }
            for i in range(n)
        ],
    }
    with open(sys.argv[2], "w") as out:
        json.dump(scene, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
