#!/usr/bin/env python3
"""Writes a scene of STATES states, all in one machine or spread over machines of PER states each:
a ring of states, each with one variable, an action that sets it, and a transition on FINISHED to
the next state, for the machine-size benchmark.

Usage: machine_size_generator.py STATES PER OUTPUT   (PER 0: one machine of all the states)
"""
import json
import sys


def machine(index, count):
    return {
        "name": f"M{index}",
        "variables": [{"name": f"v{i}", "type": "int", "value": i} for i in range(count)],
        "states": [
            {
                "name": f"S{i}",
                "actions": [{"class": "SetIntValue", "params": {"intVariable": {"var": f"v{i}"}, "intValue": i + 1}}],
                "transitions": [{"event": "FINISHED", "to": f"S{(i + 1) % count}"}],
            }
            for i in range(count)
        ],
    }


states, per, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
per = per or states
objects = [{"name": f"O{m}", "machines": [machine(m, per)]} for m in range(states // per)]
with open(out, "w") as f:
    json.dump({"format": "korvex-scene", "version": 1, "objects": objects}, f)
