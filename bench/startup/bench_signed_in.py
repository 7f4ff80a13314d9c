#!/usr/bin/env python3
"""Launch to a signed-in student's first screen in the real-mode executable, beside the bare
WebKitGTK window showing the floor page of bench_startup.py (the same floor as the welcome's).

The executable is the real-mode one of a test build (veridex_realmode: a loopback service and
identity provider, and the build's test authority trusted by the relay). The stand-ins are those
of the real-mode end-to-end test: the demo workspace's server behind a TLS front as the service,
and the identity provider's Frontend API. Once, the student signs in through the harness's own
sign-in (browser, sealed ticket, deep link); with --open-test she then starts the open class test.
The app is closed and its home directory kept; every measured launch starts from a fresh copy of
it, so each finds the same device: an identity in the vault (its key in the keyring), and with
--open-test the pointer to the open attempt.

Usable means:
- home: her home screen with its class tests read (no "Loading…" in it), its first actionable
  control (the next test's first button, or the first quick link when nothing is next) present,
  enabled and laid out, then two animation frames;
- --open-test: the player with a question shown and its first answer input enabled, then two
  animation frames.
The probe also notes when each landmark of the way first appears (the entry page's splash, the
start-up loader, the frame, the home, its next-test card, the player). The stand-ins note when
each TLS connection was accepted and its handshake done, and when each request arrived and was
answered, on the same monotonic clock as the host's marks; the page's marks are set on it through
the page's origin on the wall clock. The report sets every one from the launch, median over the
rounds, and cuts the way into steps. A fresh test authority is written to --ca-file on every run,
as the real-mode test does: it must be the build's own, never one of yours.

Everything runs in a machine of its own (root: network, mount and process namespaces, as the lab
fault cases do): its own loopback (the fixed ports 443 and the service's clash with nothing),
/tmp, Xvfb display and session bus with a keyring. The kernel ends whatever it started on exit.

    python3 bench/startup/bench_signed_in.py --host build/t/e2e/desktop/real_mode/veridex_realmode \\
        --bare build/t/bench/startup/bench_startup_bare --content client/dist \\
        --ca-file build/t/test-ca/ca.pem --demo-server build/t/e2e/desktop/real_mode/demo-server/demo-server.mjs \\
        [--open-test] [--runs 11]
"""

import argparse
import atexit
import os
import re
import secrets
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
REAL_MODE = os.path.join(HERE, "..", "..", "e2e", "desktop", "real_mode")
sys.path[:0] = [HERE, REAL_MODE, os.path.dirname(REAL_MODE)]

import bench_startup as bench  # noqa: E402

INNER = "VX_BENCH_SIGNED_IN_NAMESPACE"
DISPLAY = ":9"
FRONTEND_API_PORT = 443

USABLE_HOME = """
  const home = document.querySelector('[data-testid="student-home"]');
  if (!home || document.querySelector('main .vx-loading, main [data-testid="screen-loading"]')) {
    return false;
  }
  const control = home.querySelector('[data-testid="next-up"] button') ||
    (home.querySelector('[data-testid="next-up"]') && home.querySelector('[data-testid="home-quick"] button'));
  return Boolean(control) && !control.disabled && control.getAttribute("aria-busy") !== "true" &&
    control.getClientRects().length > 0;
"""

USABLE_PLAYER = """
  const exam = document.querySelector('[data-testid="exam"]');
  if (!exam || exam.closest('[aria-busy="true"]')) return false;
  const question = [...exam.querySelectorAll('[data-testid^="question-"]')]
    .find((element) => /^question-\\d+$/.test(element.dataset.testid) &&
      element.getClientRects().length > 0);
  const input = question && question.querySelector("input, textarea, select");
  return Boolean(input) && !input.disabled;
"""

# Where the way to the first screen has got to: each name is noted when its element first appears.
LANDMARKS = (
    ("splash", "#vx-splash"),
    ("loader", '[data-testid="boot-loader"]'),
    ("welcome", '[data-testid="welcome"]:not([data-early-welcome] *)'),
    ("error", '[data-testid="session-error"], [data-testid="startup-error"]'),
    ("frame", '[data-testid="sidebar"]'),
    ("home", '[data-testid="student-home"]'),
    ("next-up", '[data-testid="next-up"]'),
    ("exam", '[data-testid="exam"]'),
    ("question", '[data-testid="exam"] [data-testid="question-0"]'),
)

PROBE = """(() => {
  "use strict";
  const usable = () => {%s};
  const landmarks = %s;
  const marks = {};
  const drawn = (then) => requestAnimationFrame(() => requestAnimationFrame(then));
  let seen = false;
  const check = () => {
    const now = performance.now();
    for (const [name, selector] of landmarks) {
      if (!(name in marks) && document.querySelector(selector)) marks[name] = now;
    }
    if (seen || !usable()) return;
    seen = true;
    marks.seen = now;
    observer.disconnect();
    drawn(() => {
      // The page's clock set on the wall clock, which the bench can set on the launch.
      const origin = " origin=" + performance.timeOrigin.toFixed(1);
      const text = (entries) => entries.map(([name, at]) => " " + name + "=" + at.toFixed(1)).join("");
      // A build made to say where its time goes leaves [name, start, end] in __vxMarks: sent
      // after, a few at a time, since a title much over a thousand characters arrives cut.
      const more = [];
      const counts = {};
      for (const [long, start, end] of globalThis.__vxMarks || []) {
        const name = long.replace(/[\s=]/g, "_").replace("bridge:", "").replace("net_fetch:", "")
          .replace("/api/v1/schools/sch_demo", "~").replace(/sess_[0-9a-f]+/, "{id}");
        counts[name] = (counts[name] || 0) + 1;
        const key = name + (counts[name] > 1 ? "#" + counts[name] : "");
        more.push([key, start]);
        if (end > start) more.push([key + ":end", end]);
      }
      document.title = "%s " + performance.now().toFixed(1) + origin + text(Object.entries(marks)) +
        (more.length ? " more=1" : "");
      const chunks = [];
      for (let at = 0; at < more.length; at += 12) chunks.push(more.slice(at, at + 12));
      chunks.forEach((chunk, index) => setTimeout(() => {
        document.title = "vx-more 0" + origin + text(chunk) + (index === chunks.length - 1 ? "" : " more=1");
      }, 40 * (index + 1)));
    });
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { subtree: true, childList: true, attributes: true,
    attributeFilter: ["disabled", "aria-busy", "class", "data-testid"] });
  document.addEventListener("DOMContentLoaded", () => { marks.dom = performance.now(); });
})();
"""


def now_ms():
    return time.monotonic() * 1000


def enter_namespaces():
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print("this bench needs root and unshare (util-linux): it runs in namespaces of its own", file=sys.stderr)
        return 1
    env = dict(os.environ, **{INNER: "1"})
    command = ["unshare", "--net", "--mount", "--pid", "--fork", "--mount-proc", "--kill-child",
               "--propagation", "private", "--", sys.executable, os.path.abspath(__file__), *sys.argv[1:]]
    return subprocess.call(command, env=env)


def machine_of_our_own(keep):
    """Loopback, a private /tmp (keeping the paths under it that the bench reads), a display and a
    session bus with a keyring."""
    from run_lab_faults import loopback_up, run

    loopback_up()
    kept = sorted({"/tmp/" + os.path.relpath(os.path.realpath(path), "/tmp").split(os.sep)[0]
                   for path in keep if os.path.realpath(path).startswith("/tmp/")})
    held = []
    for index, path in enumerate(kept):
        hold = f"/run/vx-bench-hold-{index}"
        os.makedirs(hold, exist_ok=True)
        run("mount", "--bind", path, hold)
        held.append((hold, path))
    run("mount", "-t", "tmpfs", "-o", "mode=1777", "vx-bench-tmp", "/tmp")
    for hold, path in held:
        os.makedirs(path, exist_ok=True)
        run("mount", "--bind", hold, path)
    for name in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                 "XDG_CACHE_HOME"):
        os.environ.pop(name, None)

    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    display_socket = "/tmp/.X11-unix/X" + DISPLAY[1:]
    deadline = time.monotonic() + 15
    while not os.path.exists(display_socket):
        if time.monotonic() > deadline:
            raise RuntimeError("Xvfb did not start")
        time.sleep(0.05)
    os.environ["DISPLAY"] = DISPLAY

    import keyring

    home = "/tmp/session"
    os.makedirs(home, mode=0o700)
    session = dict(os.environ, HOME=home)
    keyring.PrivateKeyring(session, home)
    for name in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
        os.environ[name] = session[name]


def timed_standins():
    """The stand-ins, noting each connection's handshake and each request's arrival and answer."""
    import standins

    connections, requests = [], []

    def finish_request(server, request, client_address):
        accepted = now_ms()
        # As a service's front does: without it each answer's body waits for the client's
        # delayed acknowledgement of its headers (40 ms on Linux), which no real service adds.
        request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        request.settimeout(standins.SOCKET_TIMEOUT_S)
        try:
            tls = server.context.wrap_socket(request, server_side=True)
        except (standins.ssl.SSLError, OSError):
            return
        connections.append((server.server_address[1], accepted, now_ms()))
        try:
            server.RequestHandlerClass(tls, client_address, server)
        except OSError:
            pass  # the app ended by the bench while an answer was on its way
        finally:
            tls.close()

    standins._TlsServer.finish_request = finish_request

    def timed(kind):
        class Timed(kind):
            def handle(self, request, method):
                arrived = now_ms()
                try:
                    super().handle(request, method)
                finally:
                    path = urllib.parse.urlsplit(request.path).path
                    requests.append((kind.__name__, method, path, arrived, now_ms()))
        Timed.__name__ = kind.__name__
        return Timed

    return timed(standins.IdentityProvider), timed(standins.ServiceFront), connections, requests


def prepare_home(options, ctx, harness, open_test):
    """Signs the student in once (and starts the open class test); answers the home to copy."""
    driver = harness.sign_in(ctx)
    if open_test:
        harness.open_player_from_class_tests(driver)
        harness.click_when_shown(driver, '[data-testid="details-start"]', 10, "the test details")
        harness.wait_until(lambda: harness.shown(driver, "exam"), 30, "the player")
        harness.wait_for_question(driver, 0)
        pointer = harness.active_attempt(driver)
        print(f"prepared: open attempt {pointer['attemptId']}", flush=True)
    else:
        harness.wait_until(lambda: harness.shown(driver, "student-home"), 30, "her home screen")
    harness.close_app(driver)
    ctx["driver"] = None


def since_launch(sample, connections, requests, until_ms):
    """The stand-ins' notes of one launch, from its start, up to its usable moment."""
    started = sample[6]["started"]
    seen = {}
    for port, accepted, done in connections:
        if started <= accepted <= started + until_ms:
            name = "tls:" + ("idp" if port == FRONTEND_API_PORT else "service")
            index = sum(1 for key in seen if key.startswith(name))
            seen[f"{name}#{index + 1}"] = (accepted - started, done - started)
    for kind, method, path, arrived, answered in requests:
        if started <= arrived <= started + until_ms:
            # Ids made by the run, so the same call has the same name in every run.
            path = re.sub(r"/sess_[0-9a-f]+/", "/{sessionId}/", re.sub(r"/att_[0-9a-f]+", "/{attemptId}", path))
            name = ("idp " if kind == "IdentityProvider" else "") + method + " " + path
            index = sum(1 for key in seen if key.split("#")[0] == name)
            seen[name + (f"#{index + 1}" if index else "")] = (arrived - started, answered - started)
    return seen


def report_way(samples, notes):
    """Per landmark and stand-in note, the median time from the launch, in the order reached."""
    rows = {}
    for sample, seen in zip(samples, notes):
        for name, at in sample[6]["marks"].items():
            rows.setdefault("page: " + name, []).append((at, None))
        for phase, (at, _cpu) in sample[3].items():
            rows.setdefault("host: " + phase, []).append((at, None))
        for name, (begin, end) in seen.items():
            rows.setdefault(name, []).append((begin, end))
    order = sorted(rows, key=lambda name: statistics.median(begin for begin, _ in rows[name]))
    print(f"{'the way to the first screen (medians from the launch, ms)':72}{'at':>9}{'done':>9}{'rounds':>8}")
    for name in order:
        begins = [begin for begin, _ in rows[name]]
        ends = [end for _, end in rows[name] if end is not None]
        done = f"{statistics.median(ends):9.1f}" if ends else f"{'':9}"
        print(f"{name[:72]:72}{statistics.median(begins):9.1f}{done}{len(begins):8}")


TOKEN = "idp POST /v1/client/sessions/{sessionId}/tokens"
SETTINGS = "GET /api/v1/schools/sch_demo/settings"
CHECK_CALLS = {"tls:idp#1", "tls:service#1", TOKEN, "GET /api/v1/client-compatibility", "GET /api/v1/me",
               SETTINGS}
# The way cut into its steps: (what, from, to), each a name of report_way's, "launch" or "usable";
# "... done" is when the stand-in had answered.
STEPS_BEFORE = (
    ("launch to the page asked for (native start)", "launch", "host: request"),
    ("to its document parsed (DOMContentLoaded)", "host: request", "page: dom"),
    ("to the start-up loader drawn", "page: dom", "page: loader"),
    ("to the first check's call out (session token)", "page: loader", TOKEN),
    ("the checks' calls: token, compatibility, account, settings", TOKEN, SETTINGS + " done"),
    ("to the frame drawn (pointer read, ready, frame)", SETTINGS + " done", "page: frame"),
)
STEPS = {
    "home": STEPS_BEFORE + (
        ("to her home drawn", "page: frame", "page: home"),
        ("to its class tests read answered", "page: home", "GET /api/v1/schools/sch_demo/me/assignments done"),
        ("to the next test's card drawn", "GET /api/v1/schools/sch_demo/me/assignments done", "page: next-up"),
        ("to usable (two animation frames)", "page: next-up", "usable"),
    ),
    "player": STEPS_BEFORE + (
        ("to the attempt's read out", "page: frame", "GET /api/v1/schools/sch_demo/attempts/{attemptId}"),
        ("to the test's reads answered", "GET /api/v1/schools/sch_demo/attempts/{attemptId}",
         "GET /api/v1/schools/sch_demo/me/assignments/asg_ct1 done"),
        ("to the player drawn", "GET /api/v1/schools/sch_demo/me/assignments/asg_ct1 done", "page: exam"),
        ("to usable (two animation frames)", "page: exam", "usable"),
    ),
}


def report_steps(steps, samples, notes):
    """Each step's median length over the rounds that reached both its ends."""
    print(f"{'steps (median of each round own, ms)':72}{'ms':>9}{'rounds':>8}")
    for what, begin, end in steps:
        lengths = []
        for sample, seen in zip(samples, notes):
            at = {"launch": 0.0, "usable": sample[1]}
            at.update(("page: " + name, ms) for name, ms in sample[6]["marks"].items())
            at.update(("host: " + phase, ms) for phase, (ms, _cpu) in sample[3].items())
            for name, (arrived, answered) in seen.items():
                at[name], at[name + " done"] = arrived, answered
            if begin in at and end in at:
                lengths.append(at[end] - at[begin])
        median = f"{statistics.median(lengths):9.1f}" if lengths else f"{'-':>9}"
        print(f"{what[:72]:72}{median}{len(lengths):8}")
    # Of the checks' step, what the stand-ins took: their handshakes and their answers.
    spent = [sum(answered - arrived for name, (arrived, answered) in seen.items()
                 if name in CHECK_CALLS) for seen in notes]
    print(f"{'  of which at the stand-ins (handshakes and answers)':72}{statistics.median(spent):9.1f}"
          f"{len(spent):8}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True, help="the real-mode executable (veridex_realmode)")
    parser.add_argument("--bare", required=True)
    parser.add_argument("--content", required=True, help="the built client directory (the floor page)")
    parser.add_argument("--ca-file", required=True, help="the test authority file the build trusts")
    parser.add_argument("--demo-server", required=True, help="the bundled demo server (demo-server.mjs)")
    parser.add_argument("--service-port", type=int, default=48443)
    parser.add_argument("--info-label", default="veridex-desktop-signin-v1")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--open-test", action="store_true",
                        help="she has started the open class test: time the launch to the player")
    parser.add_argument("--other", action="append", default=[], metavar="NAME=PATH",
                        help="another real-mode executable measured in the same rounds (say, the "
                             "one before a change)")
    parser.add_argument("--compositing", action="store_true",
                        help="let both windows draw with accelerated compositing")
    options = parser.parse_args()
    if os.environ.get(INNER) != "1":
        return enter_namespaces()
    bench.COMPOSITING = options.compositing
    machine_of_our_own([options.content, options.host, options.bare, options.demo_server])

    import run_real_mode_e2e as harness
    from test_ca import make_test_pki

    identity_kind, service_kind, connections, requests = timed_standins()
    work = tempfile.mkdtemp(prefix="vx-bench-signed-in-")
    atexit.register(shutil.rmtree, work, ignore_errors=True)
    pki = os.path.join(work, "pki")
    os.mkdir(pki, 0o700)
    ca, cert, key = make_test_pki(pki)
    os.makedirs(os.path.dirname(options.ca_file), exist_ok=True)
    shutil.copyfile(ca, options.ca_file)
    context = harness.server_context(cert, key)
    session_id = "sess_" + secrets.token_hex(8)
    jwt = harness.session_jwt(session_id)

    template = os.path.join(work, "home")
    os.mkdir(template)
    env = harness.private_environment(template)
    demo, demo_port = harness.start_demo_server(options.demo_server, jwt, env,
                                                f"https://localhost:{options.service_port}")
    atexit.register(harness.stop_group, demo)
    idp = harness.listen(identity_kind, FRONTEND_API_PORT, context=context,
                         ticket="ticket_" + secrets.token_urlsafe(24),
                         client_token="client_" + secrets.token_urlsafe(24), session_id=session_id, jwt=jwt)
    service = harness.listen(service_kind, options.service_port, context=context, backend_port=demo_port)
    ctx = {"binary": options.host, "env": env, "service_port": options.service_port,
           "info_label": options.info_label, "captured": harness.install_capturing_browser(env, template),
           "home": template, "idp": idp, "service": service, "persona": "student"}
    try:
        prepare_home(options, ctx, harness, options.open_test)
    finally:
        if ctx.get("driver"):
            harness.close_app(ctx["driver"])

    probe = os.path.join(work, "probe.js")
    usable = USABLE_PLAYER if options.open_test else USABLE_HOME
    landmarks = "[" + ", ".join(f"[{name!r}, {selector!r}]" for name, selector in LANDMARKS) + "]"
    with open(probe, "w", encoding="ascii") as script:
        script.write(PROBE % (usable, landmarks, bench.MARK))
    welcome_probe = os.path.join(work, "welcome-probe.js")
    with open(welcome_probe, "w", encoding="ascii") as script:
        script.write(bench.PROBE % (bench.USABLE_WELCOME, -1, bench.MARK))
    floor = bench.floor_page(options.content, self_marking=False)
    atexit.register(shutil.rmtree, floor, ignore_errors=True)

    screen = "player" if options.open_test else "home"
    hosts = {screen: options.host}
    for other in options.other:
        name, _, path = other.partition("=")
        hosts[name] = path
    programs = {name: (lambda path=path: bench.measure([path], probe, home_from=template))
                for name, path in hosts.items()}
    programs["floor"] = lambda: bench.measure([options.bare, floor], welcome_probe)
    results = {name: [] for name in programs}
    notes = {name: [] for name in hosts}
    programs["floor"]()  # warms the file cache and fontconfig for all
    names = list(programs)
    for run in range(options.runs):
        # Rotating which goes first keeps any one from always meeting another's aftermath.
        for name in names[run % len(names):] + names[:run % len(names)]:
            sample = programs[name]()
            results[name].append(sample)
            if name in hosts:
                notes[name].append(since_launch(sample, connections, requests, sample[1]))
            print(f"round {run + 1} {name}: usable {sample[1]:.1f} ms, resident {sample[2] / 1024:.1f} MiB",
                  flush=True)

    load = os.getloadavg()
    print(f"\n{options.runs} rounds, load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} "
          f"on {os.cpu_count()} cores")
    print(f"{'':10}{'request':>9}{'usable':>9}{'(range)':>14}{'resident':>12}{'CPU':>10}"
          "   (CPU: processor time of the process tree until usable, ms)")
    medians = {}
    for name, samples in results.items():
        request = statistics.median(sample[0] for sample in samples)
        usable_ms = statistics.median(sample[1] for sample in samples)
        rss = statistics.median(sample[2] for sample in samples)
        cpu = statistics.median(sample[6]["cpu"] for sample in samples)
        medians[name] = (usable_ms, rss, cpu)
        low, high = min(sample[1] for sample in samples), max(sample[1] for sample in samples)
        print(f"{name:10}{request:9.1f}{usable_ms:9.1f}{f'({low:.0f}-{high:.0f})':>14}{rss / 1024:8.1f} MiB"
              f"{cpu:10.0f}")
    floor_page_part = [sample[1] - sample[0] for sample in results["floor"]]
    for name in hosts:
        pairs = [run[1] / base[1] for run, base in zip(results[name], results["floor"])]
        print(f"{name} / floor: usable {medians[name][0] / medians['floor'][0]:.2f}x "
              f"(per round: {bench.spread(pairs)}; goal within 1.25x)   "
              f"resident {medians[name][1] / medians['floor'][1]:.2f}x (goal within 1.10x)   "
              f"CPU {medians[name][2] / medians['floor'][2]:.2f}x")
        print("per round: " + " ".join(f"{ratio:.2f}" for ratio in pairs))
    # The native start, phase by phase, where both programs mark the same phase.
    phases = {}
    for name, samples in results.items():
        for sample in samples:
            for phase, (at, _cpu) in sample[3].items():
                phases.setdefault(phase, {}).setdefault(name, []).append(at)
    print("\nnative start (median ms from the launch): " + "   ".join(
        phase + " " + " / ".join(f"{name} {statistics.median(by[name]):.0f}" for name in results if name in by)
        for phase, by in sorted(phases.items(), key=lambda item: min(map(statistics.median, item[1].values())))
        if len(by) > 1))
    for name in hosts:
        print(f"\n{name}:")
        report_way(results[name], notes[name])
        print()
        report_steps(STEPS[screen], results[name], notes[name])
        print(f"{'floor: the page asked for to usable':72}{statistics.median(floor_page_part):9.1f}"
              f"{len(floor_page_part):8}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
