#!/usr/bin/env python3
"""Cold start to first paint and resident memory of the host beside a bare WebKitGTK window.

Both load the same built client page; both print "first-paint" after the page has loaded and
the window has painted, and before it "startup <phase> <ms>" marks on the monotonic clock (the
phases each reached, from the process start to the paint), printed as a median breakdown. Memory is the resident set of the whole process tree (UI, web and
network processes), read once the page has settled. Runs alternate between the two programs;
medians are printed with the host's ratio to the bare window. Needs DISPLAY.
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_PAINT_TIMEOUT_S = 30
SETTLE_S = 1.5


def descendants(pid):
    found = [pid]
    for current in found:
        for task in os.listdir(f"/proc/{current}/task") if os.path.isdir(f"/proc/{current}/task") else []:
            try:
                with open(f"/proc/{current}/task/{task}/children") as children:
                    found.extend(int(child) for child in children.read().split())
            except OSError:
                pass
    return found


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def measure(command):
    home = tempfile.mkdtemp(prefix="vx-bench-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               VERIDEX_BENCH_FIRST_PAINT="1")
    started = time.monotonic()
    phases = {}
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        line = b""
        deadline = started + FIRST_PAINT_TIMEOUT_S
        while b"first-paint" not in line:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or proc.poll() is not None:
                raise RuntimeError(f"{command[0]} did not report a first paint")
            ready, _, _ = select.select([proc.stdout], [], [], remaining)
            if ready:
                line = proc.stdout.readline()
                words = line.split()
                if len(words) == 3 and words[0] == b"startup":
                    phases.setdefault(words[1].decode(), float(words[2]) - started * 1000)
        first_paint_ms = (time.monotonic() - started) * 1000
        time.sleep(SETTLE_S)
        rss = sum(rss_kib(pid) for pid in descendants(proc.pid))
        return first_paint_ms, rss, phases
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(timeout=10)
        shutil.rmtree(home, ignore_errors=True)


def print_breakdown(results):
    """Median time from the start at which each phase was reached, in the order reached."""
    order = []
    for samples in results.values():
        for sample in samples:
            for phase in sorted(sample[2], key=sample[2].get):
                if phase not in order:
                    order.append(phase)
    order.sort(key=lambda phase: statistics.median(
        sample[2][phase] for samples in results.values() for sample in samples if phase in sample[2]))
    print("phase       " + "".join(f"{name:>10}" for name in results) + "   (ms from start, medians)")
    for phase in order:
        cells = []
        for samples in results.values():
            times = [sample[2][phase] for sample in samples if phase in sample[2]]
            cells.append(f"{statistics.median(times):10.1f}" if times else f"{'':>10}")
        print(f"{phase:12}" + "".join(cells))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--content", required=True, help="the built client directory")
    parser.add_argument("--runs", type=int, default=11)
    options = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("needs DISPLAY; run inside scripts/with-session.sh", file=sys.stderr)
        return 1

    programs = {"host": [options.host], "bare": [options.bare, options.content]}
    results = {name: [] for name in programs}
    measure(programs["bare"])  # warms the file cache and fontconfig for both
    for _ in range(options.runs):
        for name, command in programs.items():
            results[name].append(measure(command))

    medians = {}
    for name, samples in results.items():
        paint = statistics.median(sample[0] for sample in samples)
        rss = statistics.median(sample[1] for sample in samples)
        medians[name] = (paint, rss)
        low = min(sample[0] for sample in samples)
        high = max(sample[0] for sample in samples)
        print(f"{name:5} first paint {paint:8.1f} ms ({low:.0f}-{high:.0f})   "
              f"resident {rss / 1024:7.1f} MiB   ({len(samples)} runs)")
    print_breakdown(results)
    paint_ratio = medians["host"][0] / medians["bare"][0]
    rss_ratio = medians["host"][1] / medians["bare"][1]
    print(f"ratio first paint {paint_ratio:.2f}x   resident {rss_ratio:.2f}x   (goal: within 1.10x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
