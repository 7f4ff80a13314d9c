#!/usr/bin/env python3
"""Cold start to first paint and resident memory of the host beside a bare WebKitGTK window.

Both load the same built client page (the bare window without the script that shows the demo's
built welcome, which does nothing inside the host); both print "first-paint" after the page has loaded and
the window has painted, and before it "startup <phase> <ms> <cpu ms>" marks (the monotonic clock
and the CPU time of the program's own process at each phase from the start to the paint), printed
as a median breakdown: on a loaded machine the CPU column shows the programs' own work. Memory is the resident set of the whole process tree (UI, web and
network processes), read once the page has settled. Runs alternate between the two programs;
medians are printed with the host's ratio to the bare window. Needs DISPLAY.
"""

import argparse
import atexit
import os
import re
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
        pending = b""
        painted = False
        deadline = started + FIRST_PAINT_TIMEOUT_S
        while not painted:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or proc.poll() is not None:
                raise RuntimeError(f"{command[0]} did not report a first paint")
            ready, _, _ = select.select([proc.stdout], [], [], remaining)
            if not ready:
                continue
            # Read what is there, not a line: a buffered reader could hold the paint line back.
            pending += os.read(proc.stdout.fileno(), 65536)
            *lines, pending = pending.split(b"\n")
            for line in lines:
                words = line.split()
                if words == [b"first-paint"]:
                    painted = True
                elif len(words) == 4 and words[0] == b"startup":
                    phases.setdefault(words[1].decode(),
                                      (float(words[2]) - started * 1000, float(words[3])))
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


def count_instructions(command, workdir):
    """Instructions of the window's process up to its first paint: (main thread, all threads)."""
    home = tempfile.mkdtemp(prefix="vx-bench-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               VERIDEX_BENCH_FIRST_PAINT="exit")
    out = os.path.join(workdir, "callgrind.out")
    try:
        subprocess.run(["valgrind", "--tool=callgrind", "--separate-threads=yes",
                        f"--callgrind-out-file={out}"] + command, env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        totals = {}
        for name in os.listdir(workdir):
            with open(os.path.join(workdir, name)) as dump:
                for line in dump:
                    if line.startswith("totals:"):
                        totals[name] = int(line.split()[1])
            os.remove(os.path.join(workdir, name))
        return totals.get("callgrind.out-01", 0), sum(totals.values())
    finally:
        shutil.rmtree(home, ignore_errors=True)


def print_instructions(programs):
    counts = {}
    with tempfile.TemporaryDirectory(prefix="vx-callgrind-") as workdir:
        for name, command in programs.items():
            counts[name] = count_instructions(command, workdir)
            print(f"{name:6} instructions to first paint: window thread {counts[name][0] / 1e6:8.1f} M"
                  f"   all threads {counts[name][1] / 1e6:8.1f} M")
    for name in list(programs)[:-1]:
        print(f"{name} / bare: window thread {counts[name][0] / counts['bare'][0]:.3f}x   "
              f"all threads {counts[name][1] / counts['bare'][1]:.3f}x")


def print_breakdown(results):
    """Per phase, the median time from the start at which it was reached and the median CPU time
    the program's own process had used by then, in the order reached."""
    def median_of(samples, phase, index):
        values = [sample[2][phase][index] for sample in samples if phase in sample[2]]
        return statistics.median(values) if values else None

    phases = {phase for samples in results.values() for sample in samples for phase in sample[2]}
    order = sorted(phases, key=lambda phase: min(
        median_of(samples, phase, 0) for samples in results.values()
        if median_of(samples, phase, 0) is not None))
    print("phase       " + "".join(f"{name + ' ms':>10}{name + ' cpu':>10}" for name in results)
          + "   (medians: from the start; CPU of the program's own process)")
    for phase in order:
        cells = ""
        for samples in results.values():
            for index in (0, 1):
                value = median_of(samples, phase, index)
                cells += f"{value:10.1f}" if value is not None else f"{'':>10}"
        print(f"{phase:12}{cells}")


EARLY_WELCOME_SCRIPT = re.compile(r'\s*<script type="module"[^>]*src="/assets/early-[^"]+"[^>]*></script>')


def as_the_host_shows(content):
    """The built page as the host shows it. Outside the host, a script ahead of the entry shows
    the demo's welcome (built into the page) and the load then waits for its artwork; inside the
    host that script does nothing. The bare window gets the page without it, so both windows
    load the same work."""
    mirror = tempfile.mkdtemp(prefix="vx-bare-content-")
    for name in os.listdir(content):
        if name != "index.html":
            os.symlink(os.path.abspath(os.path.join(content, name)), os.path.join(mirror, name))
    with open(os.path.join(content, "index.html"), encoding="ascii") as page:
        html = page.read()
    with open(os.path.join(mirror, "index.html"), "w", encoding="ascii") as page:
        page.write(EARLY_WELCOME_SCRIPT.sub("", html))
    return mirror


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--content", required=True, help="the built client directory")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--other", action="append", default=[], metavar="NAME=PATH",
                        help="another host build measured in the same rounds (say, the one "
                             "before a change)")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions to the first paint under callgrind instead")
    options = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("needs DISPLAY; run inside scripts/with-session.sh", file=sys.stderr)
        return 1

    programs = {"host": [options.host]}
    for other in options.other:
        name, _, path = other.partition("=")
        programs[name] = [path]
    bare_content = as_the_host_shows(options.content)
    atexit.register(shutil.rmtree, bare_content, ignore_errors=True)
    programs["bare"] = [options.bare, bare_content]
    if options.instructions:
        print_instructions(programs)
        return 0
    results = {name: [] for name in programs}
    measure(programs["bare"])  # warms the file cache and fontconfig for all
    names = list(programs)
    for run in range(options.runs):
        # Rotating which goes first keeps any one from always meeting another's aftermath.
        for name in names[run % len(names):] + names[:run % len(names)]:
            results[name].append(measure(programs[name]))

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
    for name in names[:-1]:
        paint_ratio = medians[name][0] / medians["bare"][0]
        rss_ratio = medians[name][1] / medians["bare"][1]
        # Each run beside the bare run of the same round: on a shared machine the runs of a
        # round see much the same load.
        pairs = sorted(run[0] / bare[0] for run, bare in zip(results[name], results["bare"]))
        print(f"{name} / bare: first paint {paint_ratio:.2f}x (per round: median "
              f"{statistics.median(pairs):.2f}x, middle half {pairs[len(pairs) // 4]:.2f}-"
              f"{pairs[(3 * len(pairs)) // 4]:.2f}x)   resident {rss_ratio:.2f}x   "
              f"(goal: within 1.10x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
