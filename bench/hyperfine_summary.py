#!/usr/bin/env python3
"""Prints hyperfine's JSON export as one line per command: the median, the
spread, the mean CPU time (user + system, all threads and child processes),
and the median against the first command's.

    hyperfine_summary.py RESULTS.json
"""
import json
import statistics
import sys

results = json.load(open(sys.argv[1]))["results"]
base = statistics.median(results[0]["times"])
for r in results:
    median = statistics.median(r["times"])
    print("  %-34s median %8.4f s  (min %.4f, max %.4f, %d runs, CPU %.4f s)  %6.2fx the first"
          % (r["command"], median, r["min"], r["max"], len(r["times"]), r["user"] + r["system"], median / base))
