#!/usr/bin/env python3
"""How good the plans of a search are: six kinds of settings, SEEDS seeds each,
the default run and ga_islands 4 with opt_polish_deep 1 at about the same wall
time, on THREADS threads; the gap of each plan's score to the best plan the
script knows: the best of every run, of one longer reference run per setting,
and of every earlier sitting (bench/quality/best_known.tsv, which a better plan
updates).  Prints every score, a table per setting and the median and worst
gaps.

usage: bench/quality.py VARNEL_BINARY   (run from the repository's root)
environment: SEEDS (10), THREADS (4), ISLANDS (4)
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

SETTINGS = [
    ("melee", "bench/quality/melee.cfg"),
    ("mage to 200", "bench/quality/mage200.cfg"),
    ("level 255", "bench/quality/level255.cfg"),
    ("start at 50", "examples/from_level_50.cfg"),
    ("continued log", "examples/continue_report.cfg"),
    ("example", "examples/VarnelC.cfg"),
]
BEST_KNOWN = "bench/quality/best_known.tsv"
SCORE = re.compile(rb"score = (-?\d+)")
GENERATIONS = re.compile(r"^ga_generation\s+(\d+)", re.M)


def run(binary, cfg, pairs):
    """The score of one run and its wall time in seconds."""
    with tempfile.TemporaryDirectory() as scratch:
        args = [binary, "-c", cfg, "output_encoding", "utf8"] + [str(p) for p in pairs]
        start = time.monotonic()
        out = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True,
                             cwd=os.getcwd(), env=dict(os.environ, TMPDIR=scratch)).stdout
        wall = time.monotonic() - start
    return int(SCORE.findall(out)[-1]), wall


def generations_of(cfg):
    found = GENERATIONS.findall(open(cfg, encoding="utf-8").read())
    return int(found[-1]) if found else 10000


def read_best_known():
    try:
        with open(BEST_KNOWN, encoding="utf-8") as f:
            return {name: int(score) for name, score in (line.rstrip("\n").split("\t") for line in f if line.strip())}
    except FileNotFoundError:
        return {}


def write_best_known(known):
    with open(BEST_KNOWN, "w", encoding="utf-8") as f:
        for name, _ in SETTINGS:
            if name in known:
                f.write("%s\t%d\n" % (name, known[name]))


def gap(score, best):
    return 100.0 * (best - score) / abs(best)


def main():
    binary = os.path.abspath(sys.argv[1])
    seeds = int(os.environ.get("SEEDS", "10"))
    threads = int(os.environ.get("THREADS", "4"))
    islands = int(os.environ.get("ISLANDS", "4"))
    common = ["ga_threads", threads]
    summary = []
    known = read_best_known()
    for name, cfg in SETTINGS:
        generations = generations_of(cfg)
        default = [run(binary, cfg, common + ["opt_random_seed", s]) for s in range(1, seeds + 1)]
        default_wall = statistics.median(w for _, w in default)
        # Islands at the default's wall time: their generations scaled from
        # a first guess (each island runs on one thread) by the median wall
        # time of three seeds, twice.
        deep = common + ["ga_islands", islands, "opt_polish_deep", 1]
        scaled = max(50, generations * threads // (islands + threads))
        for _ in range(2):
            walls = [run(binary, cfg, deep + ["ga_generation", scaled, "opt_random_seed", s])[1] for s in (1, 2, 3)]
            scaled = max(50, int(scaled * default_wall / statistics.median(walls)))
        tried = [run(binary, cfg, deep + ["ga_generation", scaled, "opt_random_seed", s])
                 for s in range(1, seeds + 1)]
        tried_wall = statistics.median(w for _, w in tried)
        reference, _ = run(binary, cfg, common + ["ga_islands", 2 * islands, "opt_polish_deep", 1,
                                                  "ga_generation", 3 * generations, "opt_random_seed", 99])
        best = max([reference, known.get(name, reference)] + [s for s, _ in default] + [s for s, _ in tried])
        known[name] = best
        write_best_known(known)
        rows = []
        for label, results, wall in (("default", default, default_wall),
                                     ("islands %d + deep, %d generations" % (islands, scaled), tried, tried_wall)):
            gaps = [gap(s, best) for s, _ in results]
            rows.append((label, statistics.median(gaps), max(gaps), wall))
        summary.append((name, best, rows))
        print("%s (%s): best known %d" % (name, cfg, best))
        print("  scores: default %s; islands %s; reference %d" % (" ".join(str(v) for v, _ in default),
                                                                 " ".join(str(v) for v, _ in tried), reference))
        for label, median_gap, worst_gap, wall in rows:
            print("  %-36s median gap %.3f %%, worst %.3f %%, median wall %.2f s" % (label, median_gap, worst_gap, wall))
        sys.stdout.flush()
    print()
    print("%-14s %12s %12s %12s %12s" % ("setting", "default med", "default max", "islands med", "islands max"))
    for name, _, rows in summary:
        print("%-14s %11.3f%% %11.3f%% %11.3f%% %11.3f%%" % (name, rows[0][1], rows[0][2], rows[1][1], rows[1][2]))


if __name__ == "__main__":
    main()
