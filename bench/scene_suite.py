#!/usr/bin/env python3
"""Writes a suite of small test scenes for the runner's benchmarks: COUNT scene files in OUTPUT
(in folders of 100), each a few objects whose machines count frames, with an expectation on the
count. With --skewed, one scene in every LONG_EVERY runs LONG_FACTOR times as many frames: a few
long scenes among many short ones, as the shares' balance is measured on.

Usage: scene_suite.py OUTPUT COUNT [--frames F (600)] [--objects O (4)]
                      [--skewed [--long-every E (50)] [--long-factor X (400)]]
"""
import argparse
import json
import os


def scene(i, frames, objects):
    def machine(j):
        return {
            "name": "Counter",
            "variables": [{"name": "ticks", "type": "int", "value": 0}],
            "states": [
                {
                    "name": "Tick",
                    "actions": [
                        {"class": "AddToInt",
                         "params": {"intVariable": {"var": "ticks"}, "amount": 1, "everyFrame": True}},
                    ],
                }
            ],
        }

    return {
        "format": "korvex-scene",
        "version": 1,
        "objects": [{"name": f"Counter{j}", "machines": [machine(j)]} for j in range(objects)],
        "test": {"frames": frames},
        "expect": [{"object": "Counter0", "machine": "Counter", "variable": "ticks", "equals": 2, "frame": 0}],
    }


def main():
    p = argparse.ArgumentParser()
    p.add_argument("output")
    p.add_argument("count", type=int)
    p.add_argument("--frames", type=int, default=600)
    p.add_argument("--objects", type=int, default=4)
    p.add_argument("--skewed", action="store_true")
    p.add_argument("--long-every", type=int, default=50)
    p.add_argument("--long-factor", type=int, default=400)
    a = p.parse_args()
    for i in range(a.count):
        folder = os.path.join(a.output, f"{i // 100:03d}")
        os.makedirs(folder, exist_ok=True)
        frames = a.frames
        # The long ones are spread through the suite by a fixed stride, not bunched at its start.
        if a.skewed and (i * 7919) % a.long_every == 0:
            frames *= a.long_factor
        with open(os.path.join(folder, f"scene_{i:05d}.json"), "w") as f:
            json.dump(scene(i, frames, a.objects), f)


if __name__ == "__main__":
    main()
