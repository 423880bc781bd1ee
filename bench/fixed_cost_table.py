#!/usr/bin/env python3
"""Markdown tables of the fixed cost of a call from Google Benchmark JSON files.

For every benchmark run at 1, 32, 128 and 1024 frames (lv2_bench's `/frames:N`) or samples (the module
benchmarks' `/block:N`): the median time of a call at 1, the median ns per frame at 32, 128 and 1024,
the fixed cost of a call F = (t32 - t1024) / (1/32 - 1/1024) from the medians and from the fastest
repetitions (F multiplies the noise of t32 by 33, and the noise of a shared machine only ever slows a
repetition down), and the ratio of the 1024 figure to the 128 one (above 1: longer runs cost more per
frame).

For every benchmark run at 8, 16, 32 and 64 samples and not at 1024 (calls of one chunk of the chunked
ensemble forms): the median ns a call at each, the ns each sample adds from 32 to 64 (s) and the cost
of a call of one chunk besides its samples (t32 - 32 s).

    bench/fixed_cost_table.py lv2.json [ensemble.json ...]
"""

import json
import re
import statistics
import sys
from collections import defaultdict

LENGTHS = (1, 32, 128, 1024)
NAME = re.compile(r"^(?P<family>.+)/(?:frames|block):(?P<length>\d+)$")


def per_frame(row):
    """ns per frame (or sample) of one repetition."""
    for counter in ("ns_per_frame", "ns_per_sample"):
        if counter in row:
            return row[counter]
    # The module benchmarks' figure, kept in seconds (Google Benchmark prints it with its unit).
    if "time_per_sample" in row:
        return row["time_per_sample"] * 1e9
    raise KeyError("no ns_per_frame, ns_per_sample or time_per_sample in " + row["name"])


def figures(paths, pick):
    """{family: {length: pick(ns per frame of the repetitions)}} over all files."""
    samples = defaultdict(lambda: defaultdict(list))
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for row in json.load(f)["benchmarks"]:
                if row.get("run_type") == "aggregate" or row.get("error_occurred"):
                    continue
                match = NAME.match(row.get("run_name", row["name"]))
                if match is None:
                    continue
                samples[match["family"]][int(match["length"])].append(per_frame(row))
    return {
        family: {length: pick(values) for length, values in by_length.items()}
        for family, by_length in samples.items()
    }


def fixed_cost(t):
    return (t[32] - t[1024]) / (1 / 32 - 1 / 1024)


def main(paths):
    medians = figures(paths, statistics.median)
    fastest = figures(paths, min)
    print("| benchmark | t(1), ns a call | ns per frame at 32 | 128 | 1024 | F, ns a call | F, fastest | 1024 / 128 |")
    print("|---|---|---|---|---|---|---|---|")
    for family, t in medians.items():
        if any(length not in t for length in LENGTHS):
            continue
        print(
            f"| `{family}` | {t[1]:.1f} | {t[32]:.2f} | {t[128]:.2f} | {t[1024]:.2f} | {fixed_cost(t):.1f} | "
            f"{fixed_cost(fastest[family]):.1f} | {t[1024] / t[128]:.2f} |"
        )
    one_chunk_table(medians)


def one_chunk_table(medians):
    rows = [(family, t) for family, t in medians.items()
            if all(length in t for length in (8, 16, 32, 64)) and 1024 not in t]
    if not rows:
        return
    print()
    print("| benchmark | ns a call at 8 | 16 | 32 | 64 | s, ns a sample | a call besides its samples |")
    print("|---|---|---|---|---|---|---|")
    for family, t in rows:
        call = {length: t[length] * length for length in (8, 16, 32, 64)}
        sample = (call[64] - call[32]) / 32
        print(
            f"| `{family}` | {call[8]:.1f} | {call[16]:.1f} | {call[32]:.1f} | {call[64]:.1f} | {sample:.2f} | "
            f"{call[32] - 32 * sample:.1f} |"
        )


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
