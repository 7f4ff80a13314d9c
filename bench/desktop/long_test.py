#!/usr/bin/env python3
"""Memory over a long class test in the real executable, in real mode.

The student signs in through the real-mode stand-ins (the demo server behind the TLS front and
the identity stand-in, as in e2e/desktop/real_mode), opens the open class test, lengthened to 200
questions by the bench's own demo server (long_test_server.ts), and answers a question every few
seconds in turn (a choice, a ticked box, a drop-down, a few typed characters), through WebDriver's
real clicks and keys. The app's timers run as shipped, in real time: nothing is sped up.

Every minute: the resident memory (and PSS, where /proc/*/smaps_rollup exists) of each process of
the app's tree (the host, WebKit's web and network processes, the sandbox's helpers), the page's
DOM node count, and the bridge round trip (median of 20 `app_config` calls timed in the page with
performance.now()). At the end: the first minute against the last, growth per process and per
hour, its extrapolation to three hours, and the round trip's ratio end/start.

The run has a machine of its own, as the lab fault cases do (run_lab_faults.py: private network,
mount and process namespaces, its own display, window manager and keyring), so it needs root and
clashes with no test on the fixed ports. Build first (build/lab, -DVERIDEX_AUTOMATION=ON):

    cd client && npx vite build --config ../bench/desktop/vite.server.config.mts
    cmake --build build/lab --target veridex_realmode
    python3 bench/desktop/long_test.py --minutes 30 [--answer-every 5] [--samples FILE]
"""

import argparse
import json
import os
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
REAL_MODE = os.path.join(ROOT, "e2e", "desktop", "real_mode")
sys.path.insert(0, REAL_MODE)
sys.path.insert(0, os.path.dirname(REAL_MODE))
LAB = os.path.join(ROOT, "build", "lab")

MiB = 1024 * 1024
GOAL_MIB = 50
GOAL_RATIO = 1.2

# The page's clock is coarse (whole milliseconds or so in WebKit): each of the 20 figures is a
# run of 10 calls in a row, divided by 10.
ROUND_TRIP = """
const done = arguments[arguments.length - 1];
(async () => {
  const times = [];
  for (let i = 0; i < 20; i += 1) {
    const start = performance.now();
    for (let j = 0; j < 10; j += 1) await window.veridexHost.invoke("app_config");
    times.push((performance.now() - start) / 10);
  }
  times.sort((a, b) => a - b);
  done({ ms: (times[9] + times[10]) / 2, nodes: document.getElementsByTagName("*").length });
})().catch((error) => done({ error: String(error) }));
"""

# What the question on screen asks for, and where its inputs are.
QUESTION_KIND = """
const q = document.querySelector(`[data-testid="question-${arguments[0]}"]`);
if (!q) return null;
const count = (css) => q.querySelectorAll(css).length;
return { radios: count('input[type="radio"]'), boxes: count('input[type="checkbox"]:enabled'),
  selects: count("select"), texts: count("textarea, input[type='text']") };
"""


def options():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--minutes", type=float, default=30, help="how long to sit the test (real minutes)")
    parser.add_argument("--answer-every", type=float, default=5, help="seconds between answers")
    parser.add_argument("--questions", type=int, default=200)
    parser.add_argument("--binary", default=os.path.join(LAB, "e2e/desktop/real_mode/veridex_realmode"))
    parser.add_argument("--ca-file", default=os.path.join(LAB, "test-ca/ca.pem"))
    parser.add_argument("--service-port", type=int, default=48443)
    parser.add_argument("--demo-server", default=os.path.join(LAB, "long-test-server/long-test-server.mjs"))
    parser.add_argument("--info-label", default="veridex-desktop-signin-v1")
    parser.add_argument("--samples", help="also write each minute's sample here, one JSON object a line")
    parser.add_argument("--report-from", metavar="FILE", help="print the report of an earlier run's --samples")
    parser.add_argument("--app-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the app and its web processes (JSC_logGC=1, say)")
    parser.add_argument("--app-log", help="where the app's and its web processes' standard error goes")
    return parser.parse_args()


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as f:
            return f.read().strip()
    except OSError:
        return "?"


def memory_kib(pid):
    """(RSS, PSS or None) in KiB."""
    rss = pss = None
    try:
        with open(f"/proc/{pid}/status", encoding="ascii", errors="replace") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
    except OSError:
        return 0, None
    try:
        with open(f"/proc/{pid}/smaps_rollup", encoding="ascii", errors="replace") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss or 0, pss


def tree_memory(h, lab, driver):
    """Per process name: [RSS KiB, PSS KiB, count], over every process under the app's host."""
    by_name = {}
    for host in h.app_pids(driver):
        for pid in lab.descendants(host):
            rss, pss = memory_kib(pid)
            entry = by_name.setdefault(name_of(pid), [0, 0, 0])
            entry[0] += rss
            entry[1] += pss or 0
            entry[2] += 1
    return by_name


WHAT_IS_ON_TOP = """
const el = document.querySelector(arguments[0]);
if (!el) return null;
const box = el.getBoundingClientRect();
const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
return top ? top.outerHTML.slice(0, 300) : "nothing";
"""

reported_covers = set()


def press(h, driver, css):
    """A real click; where something covers the input or WebDriver finds it not interactable, what
    is on top is told once and the input is clicked from the page."""
    try:
        h.click(driver, css)
    except h.CaseFailed as error:
        if "intercepted" not in str(error) and "not interactable" not in str(error):
            raise
        cover = driver.execute(WHAT_IS_ON_TOP, css)
        if cover[:80] not in reported_covers:
            reported_covers.add(cover[:80])
            print(f"a click on {css} landed on {cover}", flush=True)
        driver.execute("document.querySelector(arguments[0]).click();", css)


def go_to(h, lab, driver, index):
    # WebKitWebDriver finds a navigator button "not interactable" when it sits in a part of the
    # navigator scrolled out of its box; the page's own click still opens the question.
    try:
        lab.go_to(h, driver, index)
    except h.CaseFailed as error:
        if "not interactable" not in str(error) and "intercepted" not in str(error):
            raise
        press(h, driver, f'[data-testid="nav-q-{index + 1}"]')
        h.wait_for_question(driver, index)


def answer(h, lab, driver, index, round_):
    go_to(h, lab, driver, index)
    q = f'[data-testid="question-{index}"]'
    kind = driver.execute(QUESTION_KIND, index)
    if kind["radios"]:
        press(h, driver, f'{q} .vx-choice:nth-of-type({1 + round_ % kind["radios"]}) input')
    elif kind["boxes"]:
        press(h, driver, f'{q} .vx-choice:nth-of-type({1 + round_ % kind["boxes"]}) input')
    elif kind["selects"]:
        # A drop-down takes the arrow key as a person's keyboard gives it.
        h.type_into(driver, f"{q} select", "\ue015")
    elif kind["texts"]:
        h.type_into(driver, f"{q} textarea, {q} input[type='text']", f" {round_}")


def sample(h, lab, driver, minute, answers):
    trip = driver.execute_async(ROUND_TRIP)
    if "error" in trip:
        raise RuntimeError(f"the bridge round trip failed: {trip['error']}")
    return {"minute": minute, "answers": answers, "roundTripMs": trip["ms"], "nodes": trip["nodes"],
            "processes": tree_memory(h, lab, driver), "save": h.save_status(driver)}


def total(s, column):
    return sum(v[column] for v in s["processes"].values())


def show(s):
    parts = ", ".join(f"{name} {v[0] / 1024:.1f}" + (f"×{v[2]}" if v[2] > 1 else "")
                      for name, v in sorted(s["processes"].items()))
    print(f"minute {s['minute']:>5.1f}: answers {s['answers']}, tree RSS {total(s, 0) / 1024:.1f} MiB, "
          f"PSS {total(s, 1) / 1024:.1f} MiB ({parts}), DOM nodes {s['nodes']}, "
          f"round trip {s['roundTripMs']:.2f} ms, save {s['save']}", flush=True)


def report(samples, every, count):
    # The first minute is the start: the player's first reads and the first save are behind it.
    first, last = (samples[1] if len(samples) > 2 else samples[0]), samples[-1]
    trip_start = statistics.median(s["roundTripMs"] for s in samples[1:6] or samples)
    trip_end = statistics.median(s["roundTripMs"] for s in samples[-5:])
    hours = (last["minute"] - first["minute"]) / 60
    print(f"\nlong class test, real executable, real mode: {count} questions, an answer every {every:g} s, "
          f"timers as shipped (real time); minute {first['minute']:.1f} to minute {last['minute']:.1f}, "
          f"{last['answers'] - first['answers']} answers")
    print(f"{'process':<24}{'start MiB':>11}{'end MiB':>10}{'growth':>9}{'per hour':>10}{'PSS growth':>12}")
    names = sorted(set(first["processes"]) | set(last["processes"]))
    for name in names + ["(whole tree)"]:
        if name == "(whole tree)":
            a = [total(first, 0), total(first, 1)]
            b = [total(last, 0), total(last, 1)]
        else:
            a = first["processes"].get(name, [0, 0, 0])
            b = last["processes"].get(name, [0, 0, 0])
        grew = (b[0] - a[0]) / 1024
        print(f"{name:<24}{a[0] / 1024:>11.1f}{b[0] / 1024:>10.1f}{grew:>9.1f}"
              f"{grew / hours if hours > 0 else float('nan'):>10.1f}{(b[1] - a[1]) / 1024:>12.1f}")
    grew = (total(last, 0) - total(first, 0)) / 1024
    three_hours = grew / hours * 3 if hours > 0 else float("nan")
    print(f"whole tree RSS growth {grew:.1f} MiB over {hours * 60:.0f} min: {grew / hours:.1f} MiB per hour, "
          f"{three_hours:.1f} MiB at three hours by a straight line "
          f"(goal ≤ {GOAL_MIB} MiB: {'met' if three_hours <= GOAL_MIB else 'not met'})")
    # A minute's figure swings by several MiB with the page's garbage between collections; the
    # slope of a straight line through every minute's figure is steadier than end minus start.
    fitted = samples[1:] if len(samples) > 2 else samples
    xs = [s["minute"] / 60 for s in fitted]
    ys = [total(s, 0) / 1024 for s in fitted]
    mean_x, mean_y = statistics.fmean(xs), statistics.fmean(ys)
    spread = sum((x - mean_x) ** 2 for x in xs)
    slope = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / spread if spread else float("nan")
    print(f"whole tree RSS, least-squares slope over every minute: {slope:.1f} MiB per hour, "
          f"{slope * 3:.1f} MiB at three hours (goal ≤ {GOAL_MIB} MiB: {'met' if slope * 3 <= GOAL_MIB else 'not met'})")
    ratio = trip_end / trip_start
    print(f"bridge round trip (app_config per call, median over five minutes of samples): start {trip_start:.2f} ms, "
          f"end {trip_end:.2f} ms, ratio {ratio:.2f} (goal ≤ {GOAL_RATIO}: {'met' if ratio <= GOAL_RATIO else 'not met'})")
    print(f"DOM nodes: start {first['nodes']}, end {last['nodes']}")


def sit(ctx, opts, h, lab):
    driver, attempt_id = lab.open_test(h, ctx)
    count = driver.execute("return document.querySelectorAll('[data-testid^=\"nav-q-\"]').length;")
    h.check(count == opts.questions, f"the test has {count} questions, not {opts.questions}")
    print(f"attempt {attempt_id}: {count} questions; sitting for {opts.minutes:g} minutes", flush=True)
    samples = []
    out = open(opts.samples, "a", encoding="utf-8") if opts.samples else None
    began = time.monotonic()
    answers = skipped = 0
    next_sample = next_answer = 0.0
    try:
        while True:
            elapsed = time.monotonic() - began
            if elapsed >= next_sample:
                s = sample(h, lab, driver, elapsed / 60, answers)
                samples.append(s)
                show(s)
                if out:
                    out.write(json.dumps(s) + "\n")
                    out.flush()
                next_sample += 60
                if elapsed >= opts.minutes * 60:
                    break
            if elapsed >= next_answer:
                try:
                    answer(h, lab, driver, answers % count, answers // count)
                except h.CaseFailed as error:
                    skipped += 1
                    print(f"answer {answers + 1} (question {answers % count + 1}) not given: {error}", flush=True)
                answers += 1
                next_answer = answers * opts.answer_every
            time.sleep(max(0.0, began + min(next_answer, next_sample) - time.monotonic()))
    finally:
        if out:
            out.close()
    if skipped:
        print(f"{skipped} of {answers} answers could not be given")
    report(samples, opts.answer_every, count)


def log_to(path):
    """The driver's standard error (and so the app's and its web processes') into a file rather
    than a pipe nobody reads while the case runs."""
    import subprocess
    import types

    import run_desktop_e2e

    class Logged(subprocess.Popen):
        def __init__(self, args, *rest, **kwargs):
            if args and args[0] == "WebKitWebDriver":
                kwargs["stderr"] = open(path, "ab")
            super().__init__(args, *rest, **kwargs)

    run_desktop_e2e.subprocess = types.SimpleNamespace(**{**vars(subprocess), "Popen": Logged})


def main():
    opts = options()
    if opts.report_from:
        with open(opts.report_from, encoding="utf-8") as f:
            samples = [json.loads(line) for line in f if line.strip()]
        report(samples, opts.answer_every, opts.questions)
        return 0
    import run_lab_faults as machine

    if os.environ.get(machine.INNER) != "1":
        # The same namespaces as the lab fault cases, entered by this script.
        import shutil
        import subprocess
        if os.geteuid() != 0 or not shutil.which("unshare"):
            print("the bench needs root and unshare (util-linux): it runs in namespaces of its own", file=sys.stderr)
            return 1
        os.makedirs(os.path.dirname(opts.ca_file), exist_ok=True)
        open(opts.ca_file, "a").close()
        env = dict(os.environ, **{machine.INNER: "1"})
        return subprocess.call(
            ["unshare", "--net", "--mount", "--pid", "--fork", "--mount-proc", "--kill-child",
             "--propagation", "private", "--", sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
            env=env)
    if "--ca-file" not in sys.argv:
        sys.argv += ["--ca-file", opts.ca_file]
    machine.machine_of_our_own()

    import lab_faults as lab
    import run_real_mode_e2e as h

    opts.binary = os.path.abspath(opts.binary)
    opts.demo_server = os.path.abspath(opts.demo_server)
    opts.case = "long_class_test"
    h.CASES[opts.case] = lambda ctx: sit(ctx, opts, h, lab)
    h.WINDOW_MANAGER_CASES = h.WINDOW_MANAGER_CASES | {opts.case}
    # The bench's demo server reads the test's length from its environment.
    os.environ["VX_LONG_TEST_QUESTIONS"] = str(opts.questions)
    for pair in opts.app_env:
        name, _, value = pair.partition("=")
        os.environ[name] = value
    if opts.app_log:
        log_to(os.path.abspath(opts.app_log))
    home = tempfile.mkdtemp(prefix="vx-long-test-")
    h.run_case(opts, home)
    return 0


if __name__ == "__main__":
    sys.exit(main())
