#!/usr/bin/env python3
"""Launch to a usable first screen, and resident memory at that moment, of the host beside a bare
WebKitGTK window showing a floor page.

Usable means what the user waits for: the student persona button of the welcome is present,
enabled, not busy, not the copy the page was built with (which the app has yet to take over),
and drawn. A probe script, added by both windows at each page's start (VERIDEX_BENCH_SCRIPT),
watches the page with a MutationObserver and, once the button is usable and two animation frames
have passed, sets the page's title; both windows print title changes with the monotonic clock.

The floor is the same built page, styles and fonts, with the app's scripts removed and one module
script that draws the built welcome into the root. The probe's own cost is measured too: a floor
page that marks itself the same way, without the probe.

Both windows draw without accelerated compositing unless --compositing is given: under Xvfb the
web process first sets up a software GL compositor, which holds the first composited frame back
by about two seconds on a loaded machine, the same in both windows, and would hide the part the
app itself adds.

Runs alternate between the programs, rotating which goes first; medians are printed, with each
run's ratio to the floor run of the same round (on a shared machine the runs of a round see much
the same load). Needs DISPLAY and a host built with VERIDEX_AUTOMATION (its test hooks).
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

USABLE_TIMEOUT_S = 90
MARK = "vx-usable"

# The welcome's student persona: present, enabled, not busy, the app's own (the copy the page was
# built with sits under data-early-welcome until the app has taken it over).
USABLE_WELCOME = """
  const button = document.querySelector('button[data-testid="demo-persona-student"]');
  return Boolean(button) && !button.disabled && button.getAttribute("aria-busy") !== "true" &&
    !button.closest("[data-early-welcome]");
"""

# With choose_after >= 0 the probe then waits that long, as a reader of the welcome would, clicks
# the student persona and marks the moment the role's frame (its sidebar) is drawn, as
# "vx-frame <ms from the click>".
PROBE = """(() => {
  "use strict";
  const usable = () => {%s};
  const chooseAfter = %d;
  const drawn = (then) => requestAnimationFrame(() => requestAnimationFrame(then));
  let seen = false;
  const chooseStudent = () => {
    const clicked = performance.now();
    const frame = new MutationObserver(() => {
      if (!document.querySelector('[data-testid="sidebar"]')) return;
      frame.disconnect();
      drawn(() => {
        document.title = "vx-frame " + (performance.now() - clicked).toFixed(1);
        setTimeout(visitScreens, 1000);
      });
    });
    frame.observe(document, { subtree: true, childList: true });
    document.querySelector('button[data-testid="demo-persona-student"]').click();
  };
  // Each of the sidebar's screens in turn: the click to the screen drawn with nothing left
  // loading in it (its chunk and its first data).
  const settled = (button) => button.getAttribute("aria-current") === "page" &&
    !document.querySelector('main [data-testid="screen-loading"], main .vx-loading, ' +
      'main [aria-busy="true"]');
  const visitScreens = async () => {
    // Screens only: an entry that opens a dialog (the shortcuts help) would leave its backdrop
    // over every later visit.
    const ids = [...document.querySelectorAll('[data-testid="sidebar"] button[data-testid^="nav-"]')]
      .map((button) => button.getAttribute("data-testid"))
      .filter((id) => id !== "nav-shortcuts");
    const times = [];
    // Twice round: the first visit of a screen fetches its code, the second has it.
    for (const round of ["", "again-"]) {
      for (const id of [...ids.slice(1), ids[0]]) {
        const button = document.querySelector(`[data-testid="${id}"]`);
        if (!button) continue;
        const clicked = performance.now();
        const done = await new Promise((resolve) => {
          const watch = new MutationObserver(() => {
            if (!settled(button)) return;
            watch.disconnect();
            drawn(() => resolve(true));
          });
          watch.observe(document, { subtree: true, childList: true, attributes: true });
          setTimeout(() => {
            watch.disconnect();
            resolve(false);
          }, 5000);
          button.click();
        });
        times.push(round + id.slice(4) + "=" + (done ? performance.now() - clicked : NaN).toFixed(1));
        await new Promise((resolve) => setTimeout(resolve, 300));
      }
    }
    document.title = "vx-nav " + times.join(" ");
  };
  const check = () => {
    if (seen || !usable()) return;
    seen = true;
    observer.disconnect();
    // Drawn: the frame after the one that holds the change.
    drawn(() => {
      document.title = "%s " + performance.now().toFixed(1);
      if (chooseAfter >= 0) setTimeout(chooseStudent, chooseAfter);
    });
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { subtree: true, childList: true, attributes: true,
    attributeFilter: ["disabled", "aria-busy", "data-early-welcome"] });
})();
"""

FLOOR_SCRIPT = """const root = document.getElementById("root");
const welcome = document.getElementById("vx-welcome-en");
root.replaceChildren(welcome.content.cloneNode(true));
%s
"""

SELF_MARK = """requestAnimationFrame(() => requestAnimationFrame(() => {
  document.title = "%s " + performance.now().toFixed(1);
}));""" % MARK

MODULE_SCRIPT = re.compile(r'\s*<script type="module"[^>]*></script>')
MODULE_PRELOAD = re.compile(r'\s*<link rel="modulepreload"[^>]*>')


def floor_page(content, self_marking):
    """The built page with its scripts replaced by one that draws the built welcome."""
    mirror = tempfile.mkdtemp(prefix="vx-floor-")
    for name in os.listdir(content):
        if name != "index.html":
            os.symlink(os.path.abspath(os.path.join(content, name)), os.path.join(mirror, name))
    with open(os.path.join(content, "index.html"), encoding="ascii") as page:
        html = page.read()
    if 'id="vx-welcome-en"' not in html:
        raise RuntimeError("the built page holds no welcome to draw")
    first = MODULE_SCRIPT.search(html)
    floor = '\n    <script type="module" src="/vx-floor.js"></script>'
    html = MODULE_PRELOAD.sub("", html[: first.start()] + floor + MODULE_SCRIPT.sub("", html[first.start():]))
    with open(os.path.join(mirror, "index.html"), "w", encoding="ascii") as page:
        page.write(html)
    with open(os.path.join(mirror, "vx-floor.js"), "w", encoding="ascii") as script:
        script.write(FLOOR_SCRIPT % (SELF_MARK if self_marking else ""))
    return mirror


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


def cpu_ms(pid):
    """User and system time the process has used, in ms."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return 0.0


COMPOSITING = True


def measure(command, probe, frame=False, home_from=None):
    """(launch to page request ms, launch to usable ms, resident KiB then, phases, persona click
    to the frame ms or None, {sidebar screen: click to drawn ms} or None, {"started": launch on the
    monotonic clock in ms, "marks": {name: ms from the launch}}). home_from: a home directory to
    start from, copied afresh, so every launch finds the same device."""
    home = tempfile.mkdtemp(prefix="vx-bench-")
    if home_from is not None:
        shutil.copytree(home_from, home, symlinks=True, dirs_exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               VERIDEX_BENCH_FIRST_PAINT="1")
    if not COMPOSITING:
        env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
    if probe:
        env["VERIDEX_BENCH_SCRIPT"] = probe
    else:
        env.pop("VERIDEX_BENCH_SCRIPT", None)
    started = time.monotonic()
    wall_started = time.time()
    phases = {}
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        pending = b""
        usable = None
        rss = 0
        chosen = None
        screens = None
        marks = {}
        cpu = float("nan")
        deadline = started + USABLE_TIMEOUT_S
        more = False
        while usable is None or (frame and screens is None) or more:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or proc.poll() is not None:
                raise RuntimeError(f"{command[0]} did not report a usable screen")
            ready, _, _ = select.select([proc.stdout], [], [], remaining)
            if not ready:
                continue
            # Read what is there, not a line: a buffered reader could hold the mark back.
            pending += os.read(proc.stdout.fileno(), 65536)
            *lines, pending = pending.split(b"\n")
            for line in lines:
                words = line.split()
                if len(words) >= 3 and words[0] == b"title" and words[2] == MARK.encode():
                    usable = float(words[1]) - started * 1000
                    # The tree as it is at that moment, before anything else is loaded.
                    tree = descendants(proc.pid)
                    rss = sum(rss_kib(pid) for pid in tree)
                    # Processor time, which a loaded machine stretches less than the clock.
                    cpu = sum(cpu_ms(pid) for pid in tree)
                    # Marks the probe took on the page's clock, "name=ms", set on the launch's:
                    # through the page's origin on the wall clock when it gives one ("origin="),
                    # otherwise back from the moment the title arrived, which comes late by the
                    # title's own way from the page.
                    pairs = dict(pair.decode().rpartition("=")[::2] for pair in words[4:])
                    more = pairs.pop("more", None) == "1"
                    at = float(words[3]) if len(words) >= 4 else 0.0
                    origin = pairs.pop("origin", None)
                    for name, ms in pairs.items():
                        if origin is not None:
                            marks[name] = float(origin) + float(ms) - wall_started * 1000
                        else:
                            marks[name] = usable - (at - float(ms))
                elif len(words) >= 3 and words[0] == b"title" and words[2] == b"vx-more":
                    # The rest of the marks, after the usable moment; the last says no more.
                    pairs = dict(pair.decode().rpartition("=")[::2] for pair in words[4:])
                    more = pairs.pop("more", None) == "1"
                    origin = float(pairs.pop("origin", "nan"))
                    for name, ms in pairs.items():
                        marks[name] = origin + float(ms) - wall_started * 1000
                elif len(words) == 4 and words[0] == b"title" and words[2] == b"vx-frame":
                    chosen = float(words[3])
                elif len(words) >= 3 and words[0] == b"title" and words[2] == b"vx-nav":
                    screens = dict((pair.decode().split("=")[0], float(pair.decode().split("=")[1]))
                                   for pair in words[3:])
                elif len(words) == 4 and words[0] == b"startup":
                    phases.setdefault(words[1].decode(),
                                      (float(words[2]) - started * 1000, float(words[3])))
        request = phases.get("request", (float("nan"),))[0]
        return (request, usable, rss, phases, chosen, screens,
                {"started": started * 1000, "marks": marks, "cpu": cpu})
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(timeout=10)
        shutil.rmtree(home, ignore_errors=True)


def print_breakdown(results):
    """Per phase, the median time from the start at which it was reached and the median CPU time
    the program's own process had used by then, in the order reached."""
    def median_of(samples, phase, index):
        values = [sample[3][phase][index] for sample in samples if phase in sample[3]]
        return statistics.median(values) if values else None

    phases = {phase for samples in results.values() for sample in samples for phase in sample[3]}
    order = sorted(phases, key=lambda phase: min(
        median_of(samples, phase, 0) for samples in results.values()
        if median_of(samples, phase, 0) is not None))
    print("phase       " + "".join(f"{name[:6] + ' ms':>10}{name[:6] + ' cpu':>10}" for name in results)
          + "   (medians: from the start; CPU of the program's own process)")
    for phase in order:
        cells = ""
        for samples in results.values():
            for index in (0, 1):
                value = median_of(samples, phase, index)
                cells += f"{value:10.1f}" if value is not None else f"{'':>10}"
        print(f"{phase:12}{cells}")


def spread(values):
    ordered = sorted(values)
    return (f"median {statistics.median(ordered):.2f}x, middle half {ordered[len(ordered) // 4]:.2f}-"
            f"{ordered[(3 * len(ordered)) // 4]:.2f}x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--content", required=True, help="the built client directory (the floor "
                        "page is made from its page)")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--other", action="append", default=[], metavar="NAME=PATH",
                        help="another host build measured in the same rounds (say, the one "
                             "before a change)")
    parser.add_argument("--choose-after", type=int, default=-1, metavar="MS",
                        help="in the hosts, click the student persona this long after the welcome "
                             "is usable and measure the click to the role's frame")
    parser.add_argument("--compositing", action="store_true",
                        help="let both windows draw with accelerated compositing")
    options = parser.parse_args()
    global COMPOSITING
    COMPOSITING = options.compositing
    if not os.environ.get("DISPLAY"):
        print("needs DISPLAY; run inside scripts/with-session.sh", file=sys.stderr)
        return 1

    work = tempfile.mkdtemp(prefix="vx-bench-startup-")
    atexit.register(shutil.rmtree, work, ignore_errors=True)
    probe = os.path.join(work, "probe.js")
    with open(probe, "w", encoding="ascii") as script:
        script.write(PROBE % (USABLE_WELCOME, -1, MARK))
    chooser = os.path.join(work, "chooser.js")
    with open(chooser, "w", encoding="ascii") as script:
        script.write(PROBE % (USABLE_WELCOME, options.choose_after, MARK))
    frame = options.choose_after >= 0
    floor = floor_page(options.content, self_marking=False)
    self_marked = floor_page(options.content, self_marking=True)
    for made in (floor, self_marked):
        atexit.register(shutil.rmtree, made, ignore_errors=True)

    programs = {"host": ([options.host], chooser if frame else probe, frame)}
    for other in options.other:
        name, _, path = other.partition("=")
        programs[name] = ([path], chooser if frame else probe, frame)
    programs["floor"] = ([options.bare, floor], probe)
    programs["floor-self"] = ([options.bare, self_marked], None)
    hosts = [name for name in programs if name not in ("floor", "floor-self")]

    results = {name: [] for name in programs}
    measure(*programs["floor"])  # warms the file cache and fontconfig for all
    names = list(programs)
    for run in range(options.runs):
        # Rotating which goes first keeps any one from always meeting another's aftermath.
        for name in names[run % len(names):] + names[:run % len(names)]:
            results[name].append(measure(*programs[name]))

    medians = {}
    print(f"{'':10}{'request':>9}{'usable':>9}{'page':>8}  {'(range)':>12}{'resident':>12}"
          "   launch to the page's request, to the usable screen, and the page's own part")
    for name, samples in results.items():
        request = statistics.median(sample[0] for sample in samples)
        usable = statistics.median(sample[1] for sample in samples)
        page = statistics.median(sample[1] - sample[0] for sample in samples)
        rss = statistics.median(sample[2] for sample in samples)
        medians[name] = (usable, rss, page)
        low = min(sample[1] for sample in samples)
        high = max(sample[1] for sample in samples)
        print(f"{name:10}{request:9.1f}{usable:9.1f}{page:8.1f}  {f'({low:.0f}-{high:.0f})':>12}"
              f"{rss / 1024:8.1f} MiB   ({len(samples)} runs)")
    print_breakdown(results)
    overhead = [probed[1] - own[1] for probed, own in zip(results["floor"], results["floor-self"])]
    print(f"probe overhead (floor with the probe - floor marking itself): median "
          f"{statistics.median(overhead):.1f} ms per round")
    if frame:
        for name in hosts:
            clicks = [sample[4] for sample in results[name]]
            print(f"{name}: student persona click to the role's frame drawn, median "
                  f"{statistics.median(clicks):.1f} ms ({min(clicks):.0f}-{max(clicks):.0f}), "
                  f"chosen {options.choose_after} ms after the welcome was usable")
            visits = {}
            for sample in results[name]:
                for screen, ms in sample[5].items():
                    visits.setdefault(screen, []).append(ms)
            print(f"{name}: sidebar click to the screen drawn, nothing loading (median, max): " +
                  ", ".join(f"{screen} {statistics.median(times):.0f} ({max(times):.0f})"
                            for screen, times in visits.items())
                  + "   (nan: not settled within 5 s; again-: the second visit)")
    for name in hosts:
        usable_pairs = [run[1] / base[1] for run, base in zip(results[name], results["floor"])]
        page_pairs = [(run[1] - run[0]) / (base[1] - base[0])
                      for run, base in zip(results[name], results["floor"])]
        print(f"{name} / floor: usable {medians[name][0] / medians['floor'][0]:.2f}x "
              f"(per round: {spread(usable_pairs)}; goal within 1.25x)   "
              f"page's part {medians[name][2] / medians['floor'][2]:.2f}x "
              f"(per round: {spread(page_pairs)})   "
              f"resident {medians[name][1] / medians['floor'][1]:.2f}x (goal within 1.10x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
