#!/usr/bin/env python3
"""End-to-end cases on the real veridex executable, driven through WebKitWebDriver.

Each case starts its own driver and host with a private HOME and data directory, so cases are
independent and may run in parallel. Every wait is bounded; whatever was started is stopped.
Needs DISPLAY (scripts/with-session.sh provides it) and a build with VERIDEX_AUTOMATION=ON.
"""

import argparse
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

from keyboard_flow import sit_class_test_by_keyboard

CASE_DEADLINE_S = 100
OWN_ORIGIN = "veridex-app://app"


class CaseFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailed(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout_s, what, interval_s=0.1):
    deadline = time.monotonic() + timeout_s
    last = None
    while time.monotonic() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(interval_s)
    raise CaseFailed(f"timed out after {timeout_s}s waiting for {what} (last: {last!r})")


class Driver:
    """A WebKitWebDriver process and one session with the host."""

    def __init__(self, binary, env, extra_args=()):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.session = None
        self.proc = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}"],
            env=env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            start_new_session=True,
        )
        try:
            self._start_session(binary, extra_args)
        except BaseException:
            stop_group(self.proc)
            raise

    def _start_session(self, binary, extra_args):
        wait_until(self._ready, 15, "WebKitWebDriver to listen")
        caps = {
            "capabilities": {
                "alwaysMatch": {
                    "webkitgtk:browserOptions": {
                        "binary": binary,
                        "args": ["--automation", *extra_args],
                    }
                }
            }
        }
        answer = self._call("POST", "/session", caps, timeout_s=45)
        self.session = answer["value"]["sessionId"]
        self._call("POST", f"/session/{self.session}/timeouts", {"script": 15000})

    def _ready(self):
        if self.proc.poll() is not None:
            raise CaseFailed("WebKitWebDriver exited: " + self.proc.stderr.read().decode(errors="replace"))
        try:
            with urllib.request.urlopen(self.base + "/status", timeout=2) as response:
                return json.load(response)["value"].get("ready", False)
        except (OSError, ValueError):
            return False

    def _call(self, method, path, body=None, timeout_s=30):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(
            self.base + path, data=data, method=method, headers={"Content-Type": "application/json"}
        )
        try:
            with urllib.request.urlopen(request, timeout=timeout_s) as response:
                return json.load(response)
        except urllib.error.HTTPError as error:
            raise CaseFailed(f"{method} {path}: {error.code} {error.read().decode(errors='replace')}")

    def execute(self, script, *args):
        return self._call("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})[
            "value"
        ]

    def read_page(self, script, *args):
        """execute, but None while the page is being replaced (a reload, a navigation)."""
        try:
            return self.execute(script, *args)
        except CaseFailed as error:
            if "no such frame" in str(error):
                return None
            raise

    def execute_async(self, script, *args):
        return self._call("POST", f"/session/{self.session}/execute/async", {"script": script, "args": list(args)})[
            "value"
        ]

    def invoke(self, command, args=None):
        """Calls the page's bridge; answers {"ok": value} or {"error": text}."""
        return self.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.veridexHost.invoke(arguments[0], arguments[1] === null ? undefined : arguments[1])"
            ".then((value) => done({ ok: value }), (error) => done({ error: String(error) }));",
            command,
            args,
        )

    def set_window_size(self, width, height):
        self._call("POST", f"/session/{self.session}/window/rect", {"width": width, "height": height})

    def wait_for_page(self):
        def loaded():
            try:
                state = self.execute(
                    "return { url: location.href, ready: document.readyState,"
                    " bridge: typeof window.veridexHost };"
                )
            except CaseFailed as error:
                # A page being replaced answers nothing; ask the next one.
                if "no such frame" in str(error):
                    return None
                raise
            return state if state["ready"] == "complete" and state["bridge"] == "object" else None

        return wait_until(loaded, 30, "the entry page and its bridge")

    def close(self):
        if self.session:
            try:
                self._call("DELETE", f"/session/{self.session}", timeout_s=10)
            except (CaseFailed, OSError):
                pass
            # The app's web processes write what the page stored once the app has gone; let them
            # finish before the group is stopped, as they would after a person closes the window.
            try:
                wait_until(lambda: group_members(self.proc.pid) <= {self.proc.pid}, 10, "the app to quit")
            except CaseFailed:
                pass
        self.session = None
        stop_group(self.proc)


def group_members(pgid):
    members = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # Fields after the name: state, parent, process group.
        if fields[0] != "Z" and int(fields[2]) == pgid:
            members.add(int(entry))
    return members


def files_holding(root, text):
    """Files under root whose bytes hold text (UTF-8 or UTF-16), as a database writes it."""
    needles = [text.encode("utf-8"), text.encode("utf-16-le")]
    found = []
    for folder, _dirs, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except OSError:
                continue
            if any(needle in data for needle in needles):
                found.append(path)
    return found


def page_snapshot(driver):
    """What the page showed, for a failure's report; never raises."""
    signal.alarm(0)
    try:
        return driver.execute(
            "return { url: location.href, early: !!document.querySelector('[data-early-welcome]'),"
            " busy: [...document.querySelectorAll('[aria-busy=\"true\"]')].map((e) => e.dataset.testid || e.tagName),"
            " text: (document.body ? document.body.innerText : '').slice(0, 600) };"
        )
    except Exception as error:  # noqa: BLE001 - a report must not hide the failure it reports
        return f"(unreadable: {error})"


def stop_group(proc):
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait(timeout=5)


def case_entry_page_boots_to_welcome(driver, _ctx):
    state = driver.wait_for_page()
    check(state["url"] == OWN_ORIGIN + "/index.html", f"page not served from our origin: {state['url']}")

    def welcome():
        page = driver.execute(
            "const tokens = document.getElementById('vx-tokens');"
            "return { title: document.title,"
            " tokens: !!tokens && tokens.nonce !== '' && tokens.getAttribute('nonce') !== '__VX_NONCE__',"
            " splash: !!document.getElementById('vx-splash'),"
            " welcome: !!document.querySelector('[data-testid=\"welcome\"]'),"
            " personas: document.querySelectorAll('[data-testid^=\"demo-persona-\"]').length,"
            " ink: getComputedStyle(document.documentElement).getPropertyValue('--vx-color-text').trim() };"
        )
        return page if page["welcome"] else None

    page = wait_until(welcome, 30, "the welcome screen")
    check(page["title"] == "Veridex", f"title: {page}")
    # The tokens only apply when the served nonce matches the policy; the client replaced the splash.
    check(page["tokens"], f"the token style element carries no served nonce: {page}")
    check(page["ink"] != "", f"design tokens did not apply: {page}")
    check(not page["splash"], f"the splash is still showing: {page}")
    check(page["personas"] == 3, f"demo personas missing: {page}")


def case_student_persona_reaches_frame(driver, _ctx):
    driver.wait_for_page()
    clicked = wait_until(
        lambda: driver.execute(
            "const b = document.querySelector('[data-testid=\"demo-persona-student\"]');"
            "if (!b) return null; b.click(); return true;"
        ),
        30,
        "the student persona button",
    )
    check(clicked, "could not choose the student persona")
    frame = wait_until(
        lambda: driver.execute(
            "const s = document.querySelector('[data-testid=\"sidebar\"]');"
            "return s ? { entries: s.querySelectorAll('[data-testid^=\"nav-\"]').length,"
            " demo: !!document.querySelector('[data-testid=\"demo-mark\"]') } : null;"
        ),
        30,
        "the student frame",
    )
    check(frame["entries"] > 0 and frame["demo"], f"student frame incomplete: {frame}")


def case_teacher_home_loads_on_demand(driver, _ctx):
    """The teaching screens are a chunk of their own, fetched by import() under script-src 'self'."""
    driver.wait_for_page()
    clicked = wait_until(
        lambda: driver.execute(
            "const b = document.querySelector('[data-testid=\"demo-persona-teacher\"]');"
            "if (!b) return null; b.click(); return true;"
        ),
        30,
        "the teacher persona button",
    )
    check(clicked, "could not choose the teacher persona")
    home = wait_until(
        lambda: driver.execute(
            "if (document.querySelector('[data-testid=\"screen-error\"]')) return 'failed';"
            "return document.querySelector('[data-testid=\"teacher-home\"]') ? 'shown' : null;"
        ),
        30,
        "the teacher's home screen",
    )
    # The home screen lives only in the teaching chunk (the web view keeps no resource timing for
    # the app's own scheme, so the screen itself is the evidence).
    check(home == "shown", "the teaching screens did not load")


def case_dark_appearance_applies(driver, _ctx):
    """The themes work under the host's policy, not only in Chromium."""
    driver.wait_for_page()
    read = (
        "const welcome = document.querySelector('[data-testid=\"welcome\"]');"
        "return welcome ? { theme: document.documentElement.dataset.theme || null,"
        " canvas: getComputedStyle(document.body).backgroundColor } : null;"
    )
    light = wait_until(lambda: driver.execute(read), 30, "the welcome screen")
    # The reload comes after the script has answered; until the new page runs, reads find none.
    driver.execute("localStorage.setItem('vx-desktop-appearance', 'dark'); setTimeout(() => location.reload(), 0);")
    dark = wait_until(
        lambda: (lambda page: page if page and page["theme"] == "dark" else None)(driver.read_page(read)),
        30,
        "the dark welcome screen",
    )
    check(light["theme"] != "dark", f"started dark: {light}")
    check(dark["canvas"] != light["canvas"], f"dark theme did not change the canvas: {light} {dark}")


def case_app_config_over_bridge(driver, _ctx):
    driver.wait_for_page()
    answer = driver.invoke("app_config")
    check("ok" in answer, f"app_config failed: {answer}")
    config = answer["ok"]
    check(
        config
        == {
            "apiBaseUrl": None,
            "publishableKey": None,
            "clerkFrontendApi": None,
            "version": "1.0.0",
            "platform": "linux",
        },
        f"unexpected configuration: {config}",
    )
    # Read in the page: the WebDriver transport does not keep member order.
    names = driver.execute_async(
        "const done = arguments[arguments.length - 1];"
        "window.veridexHost.invoke('app_config').then((value) => done(Object.keys(value).join(',')),"
        " (error) => done(String(error)));"
    )
    order = "apiBaseUrl,publishableKey,clerkFrontendApi,version,platform"
    check(names == order, f"members out of order: {names}")
    frozen = driver.execute(
        "const before = window.veridexHost;"
        "try { window.veridexHost = {}; } catch (e) {}"
        "try { before.invoke = null; } catch (e) {}"
        "return window.veridexHost === before && typeof before.invoke === 'function'"
        " && Object.isFrozen(before);"
    )
    check(frozen, "the bridge object can be replaced or changed by page scripts")


def case_command_outside_permission_list_refused(driver, _ctx):
    driver.wait_for_page()
    for command, args in (
        ("plugin:opener|open_url", {"url": "https://example.com/"}),
        ("shell:set_size", {"width": 10, "height": 10}),
    ):
        answer = driver.invoke(command, args)
        check("error" in answer and answer["error"].startswith("bridge: "), f"{command} was not refused: {answer}")
    # A message without this launch's secret, as a subframe or a page script would send it.
    forged = driver.execute_async(
        "const done = arguments[arguments.length - 1];"
        "window.webkit.messageHandlers.veridex"
        ".postMessage(JSON.stringify({ s: 'guess', c: 'app_config', a: {} }))"
        ".then((text) => done(String(text)), (error) => done('rejected: ' + String(error)));"
    )
    check("bridge: message refused" in forged and "linux" not in forged, f"forged message answered: {forged}")


def case_inline_script_refused(driver, _ctx):
    driver.wait_for_page()
    result = driver.execute_async(
        "const done = arguments[arguments.length - 1];"
        "let violation = null;"
        "document.addEventListener('securitypolicyviolation', (e) => { violation = e.violatedDirective; });"
        "const script = document.createElement('script');"
        "script.textContent = 'window.__vxInlineRan = true;';"
        "document.body.appendChild(script);"
        "setTimeout(() => done({ ran: window.__vxInlineRan === true, violation }), 300);"
    )
    check(not result["ran"], "an inline script ran")
    check(result["violation"] and result["violation"].startswith("script-src"), f"no policy violation: {result}")


class CountingHandler(http.server.BaseHTTPRequestHandler):
    hits = 0

    def do_GET(self):
        CountingHandler.hits += 1
        self.send_response(200)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(b"reached")

    def log_message(self, *_args):
        pass


def case_loopback_fetch_blocked(driver, _ctx):
    driver.wait_for_page()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), CountingHandler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        url = f"http://127.0.0.1:{server.server_address[1]}/probe"
        result = driver.execute_async(
            "const done = arguments[arguments.length - 1];"
            "fetch(arguments[0]).then((r) => r.text()).then((t) => done('fetched: ' + t),"
            " (e) => done('blocked: ' + String(e)));",
            url,
        )
        check(result.startswith("blocked"), f"the page reached the loopback server: {result}")
        check(CountingHandler.hits == 0, "the loopback server saw a request")
    finally:
        server.shutdown()
        server.server_close()


def case_second_launch_hands_over_deep_link(driver, ctx):
    driver.wait_for_page()
    driver.execute(
        "window.__vxLinks = [];"
        "window.veridexHost.listen('deep_link', (links) => window.__vxLinks.push(links));"
    )
    link = "veridex://auth/callback?sealed=abc&state=xyz"
    second = subprocess.run(
        [ctx["binary"], link, "https://not-a-deep-link.example/"],
        env=ctx["env"],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        timeout=20,
    )
    check(second.returncode == 0, f"second launch exited {second.returncode}: {second.stderr.decode(errors='replace')}")
    received = wait_until(lambda: driver.execute("return window.__vxLinks;"), 10, "the deep_link event")
    check(received == [[link]], f"unexpected deep_link events: {received}")
    focused = driver.invoke("shell:is_fullscreen")
    check(focused == {"ok": False}, f"window operations stopped answering: {focused}")


LAUNCH_LINK = "veridex://auth/callback?sealed=launch&state=s1"


def case_launch_deep_link_is_current(driver, _ctx):
    driver.wait_for_page()
    answer = driver.invoke("shell:current_deep_links")
    check(answer == {"ok": [LAUNCH_LINK]}, f"unexpected current deep links: {answer}")


def case_web_storage_survives_restart(driver, ctx):
    driver.wait_for_page()
    driver.execute("localStorage.setItem('vx-desktop-appearance', 'dark');")
    # WebKit writes web storage to disk in batches; wait for this one to land rather than for a
    # fixed time, so a slow machine does not read the restart too early.
    data_dir = os.path.join(ctx["env"]["XDG_DATA_HOME"], "app.veridex.desktop")
    webview = os.path.join(data_dir, "webview")
    wait_until(lambda: files_holding(webview, "vx-desktop-appearance"), 20, "web storage to reach the disk", 0.25)
    driver.close()
    again = Driver(ctx["binary"], ctx["env"])
    try:
        again.wait_for_page()
        kept = again.execute("return localStorage.getItem('vx-desktop-appearance');")
        check(kept == "dark", f"web storage was lost across a restart: {kept!r}")
    finally:
        again.close()
    check(os.stat(data_dir).st_mode & 0o077 == 0, "the data directory is readable by others")
    check(os.path.isdir(webview), "the web view keeps its storage elsewhere")


def case_navigation_away_and_new_windows_refused(driver, _ctx):
    driver.wait_for_page()
    opened = driver.execute("return window.open('veridex-app://app/index.html') === null;")
    check(opened, "window.open created a window")
    # An embed origin may load in a frame but never in the top frame; an unknown origin not at all.
    for target in ("https://example.com/", "https://www.youtube-nocookie.com/embed/x", "file:///etc/passwd"):
        try:
            driver.execute("location.href = arguments[0];", target)
        except CaseFailed as error:
            # The embed origin starts to load before the host sends the window back to its own
            # page, and the script's answer may be lost with the page it ran in.
            if "no such frame" not in str(error):
                raise
        time.sleep(1)
        state = driver.wait_for_page()
        check(state["url"] == OWN_ORIGIN + "/index.html", f"navigated to {state['url']} after asking for {target}")
    answer = driver.invoke("app_config")
    check("ok" in answer, f"the bridge stopped answering after the refused navigations: {answer}")


def case_journal_export_saved_byte_identical(driver, ctx):
    """The journal export goes through save_file and lands on disk exactly as the service sent it."""
    driver.wait_for_page()
    step = (
        "const el = document.querySelector(`[data-testid=\"${arguments[0]}\"]`);"
        "if (!el || el.disabled) return null; el.click(); return true;"
    )
    # The persona is chosen on the app's own welcome, not on the copy the page was built with:
    # what this case follows is the export, not a click carried over the hand-over.
    taken_over = "return document.querySelector('[data-early-welcome]') ? null : true;"
    wait_until(lambda: driver.execute(taken_over), 30, "the app to take over the welcome")
    wait_until(lambda: driver.execute(step, "demo-persona-student"), 30, "the student persona button")
    wait_until(lambda: driver.execute(step, "nav-journal"), 30, "the journal entry of the sidebar")
    wait_until(lambda: driver.execute(step, "journal-export-cls_11a"), 30, "the journal's download button")
    saved = os.path.join(ctx["save_dir"], "journal-cls_11a.csv")
    wait_until(lambda: os.path.exists(saved) or None, 30, "the saved journal")
    status = wait_until(
        lambda: driver.execute(
            "const s = document.querySelector('[data-testid=\"journal-cls_11a\"] [role=\"status\"]');"
            "return s ? s.textContent : null;"
        ),
        15,
        "the saved notice",
    )
    check("journal-cls_11a.csv" in status, f"the notice names another file: {status}")
    served = driver.execute("return window.__veridexDemo.journalCsv('cls_11a');")
    check(isinstance(served, str) and "\r\n" in served, f"no CSV from the demo service: {served!r}")
    with open(saved, "rb") as file:
        written = file.read()
    check(written == served.encode("utf-8"), f"saved {len(written)} bytes, the service sent {len(served.encode())}")


def case_window_size_and_resize_events(driver, _ctx):
    """The window opens at its default size, keeps its minimum, and tells the page when it changes."""
    driver.wait_for_page()
    size = "return { width: innerWidth, height: innerHeight };"
    first = driver.execute(size)
    check(first == {"width": 1280, "height": 800}, f"unexpected first size: {first}")
    driver.execute(
        "window.__vxResized = [];"
        "window.veridexHost.listen('resized', (payload) => window.__vxResized.push(payload));"
    )
    driver.set_window_size(1100, 700)
    seen = wait_until(
        lambda: driver.execute("return window.__vxResized.length ? window.__vxResized.slice(-1)[0] : null;"),
        15,
        "a resized event",
    )
    check(seen == {"width": 1100, "height": 700}, f"resized said {seen}")
    check(driver.execute(size) == seen, f"the page did not follow the window: {driver.execute(size)}")
    # Below the minimum the window stops at it.
    driver.set_window_size(600, 400)
    smallest = wait_until(
        lambda: (lambda s: s if s["width"] != 1100 else None)(driver.execute(size)), 15, "the smaller window"
    )
    check(smallest == {"width": 960, "height": 640}, f"the window went below its minimum: {smallest}")


def invoke_in_page(driver, script, *args):
    """Runs an async script that ends in done(value); a rejection comes back as {"error": text}."""
    return driver.execute_async(
        "const done = arguments[arguments.length - 1];"
        "(async () => { " + script + " })().then((v) => done({ ok: v === undefined ? null : v }),"
        " (e) => done({ error: String(e) }));",
        *args,
    )


def case_bridge_refuses_what_it_cannot_carry(driver, ctx):
    """Strings leave the page well-formed, an oversize message never leaves it, and the byte road
    takes an ArrayBuffer from the bridge alone: a Blob, or a request without this launch's key, is
    refused before the host reads a byte of it, and the window lives on."""
    driver.wait_for_page()
    lone = invoke_in_page(
        driver,
        "const h = window.veridexHost; await h.invoke('store_set', { key: 'vx.e2e', value: 'a\\ud800b' });"
        "return h.invoke('store_get', { key: 'vx.e2e' });",
    )
    check(lone == {"ok": "a\ufffdb"}, f"a lone surrogate did not become U+FFFD: {lone}")
    saved = invoke_in_page(
        driver,
        "return window.veridexHost.invoke('save_file', { suggestedName: 'notes.csv',"
        " contentType: 'text/csv', text: 'x\\udc00y' });",
    )
    check(saved == {"ok": {"saved": True, "name": "notes.csv"}}, f"the save failed: {saved}")
    with open(os.path.join(ctx["save_dir"], "notes.csv"), "rb") as f:
        check(f.read() == "x\ufffdy".encode(), "the saved text is not the well-formed one")

    large = invoke_in_page(
        driver,
        "return window.veridexHost.invoke('store_set', { key: 'vx.big', value: 'x'.repeat(70 * 1048576) });",
    )
    check(large == {"error": "bridge: message too large"}, f"a 70 MB message was not refused: {large}")

    blob = invoke_in_page(
        driver,
        "return window.veridexHost.invoke('upload_chunk', { uploadId: 'up_x', offset: 0, bytes: new Blob(['x']) });",
    )
    check(blob == {"error": "bridge: bytes must be an ArrayBuffer"}, f"a Blob was sent: {blob}")
    carried = invoke_in_page(
        driver,
        "return window.veridexHost.invoke('upload_chunk', { uploadId: 'up_x', offset: 0,"
        " bytes: new Uint8Array([1, 2, 3]).buffer });",
    )
    check(carried == {"error": "upload: unknown upload"}, f"the byte road did not reach the host: {carried}")
    for headers in ("{}", "{ 'X-Veridex-Key': '0'.repeat(64) }"):
        forged = invoke_in_page(
            driver,
            "const r = await fetch('/.bytes/upload_chunk?a=' + encodeURIComponent('{\"uploadId\":\"up_x\",\"offset\":0}'),"
            f" {{ method: 'POST', headers: {headers}, body: new Blob([new Uint8Array(1 << 20)]) }});"
            "return r.status;",
        )
        check("error" in forged, f"a request without the key was answered: {forged}")
    # Refused in the page before the web view copies the body, or by the host with a text of its
    # own, never as a failed request ("bridge: host unavailable").
    chunk = "return window.veridexHost.invoke('upload_chunk', { uploadId: %s, offset: 0, bytes: %s });"
    for uploadId, bytes_, error in (
        ("'up_x'", "new ArrayBuffer(4, { maxByteLength: 8 })", "bridge: bytes must be an ArrayBuffer of fixed length"),
        ("'up_x'", "new ArrayBuffer(0)", "upload: empty chunk"),
        ("'up_x'", "new ArrayBuffer(4 * 1048576 + 1)", "upload: chunk too large"),
        ("'u'.repeat(5000)", "new ArrayBuffer(4)", "bridge: arguments too large"),
        # Within 4 KiB of UTF-16 units, beyond 4 KiB of UTF-8 bytes: the host's own count.
        ("'\u092e'.repeat(2000)", "new ArrayBuffer(4)", "bridge: arguments too large"),
    ):
        refused = invoke_in_page(driver, chunk % (uploadId, bytes_))
        check(refused == {"error": error}, f"{bytes_} with uploadId {uploadId}: {refused}, not {error!r}")
    answer = driver.invoke("app_config")
    check("ok" in answer, f"the window stopped answering after the refused requests: {answer}")


def case_two_prints_in_one_task_both_print(driver, ctx):
    """Two window.print() calls in one script task print one after the other, each to its own
    file, and the page lives on; of seven in one task, five print."""
    driver.wait_for_page()
    driver.execute(
        "const p = document.createElement('p'); p.textContent = 'Credential slip';"
        "document.body.appendChild(p); window.print(); window.print();"
    )
    for name in ("print-1.pdf", "print-2.pdf"):
        pdf = os.path.join(ctx["print_dir"], name)
        wait_until(lambda: os.path.exists(pdf), 60, f"{name} to be written")
        with open(pdf, "rb") as f:
            data = f.read()
        check(data.startswith(b"%PDF-") and b"%%EOF" in data[-64:], f"{name} is not a whole PDF")
    check(sorted(os.listdir(ctx["print_dir"])) == ["print-1.pdf", "print-2.pdf"],
          f"other files were printed: {os.listdir(ctx['print_dir'])}")

    # Seven in one task: one runs and four wait, the other two are dropped.
    driver.execute("for (let i = 0; i < 7; i += 1) window.print();")
    expected = [f"print-{n}.pdf" for n in range(1, 8)]
    wait_until(lambda: sorted(os.listdir(ctx["print_dir"])) == sorted(expected), 90, "five more prints")
    time.sleep(3)
    check(sorted(os.listdir(ctx["print_dir"])) == sorted(expected),
          f"seven prints in one task did not print five: {sorted(os.listdir(ctx['print_dir']))}")
    answer = driver.invoke("app_config")
    check("ok" in answer, f"the page stopped answering after printing: {answer}")


def case_student_sits_class_test_by_keyboard(driver, _ctx):
    sit_class_test_by_keyboard(driver, check, wait_until)


def run_without_display(ctx):
    env = dict(ctx["env"])
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    result = subprocess.run([ctx["binary"]], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    message = "error while running Veridex: no display available (set DISPLAY or WAYLAND_DISPLAY)"
    check(result.returncode != 0, "started without a display")
    check(message in result.stderr.decode(errors="replace"), f"unexpected report: {result.stderr!r}")


CASES = {
    "entry_page_boots_to_welcome": (case_entry_page_boots_to_welcome, ()),
    "student_persona_reaches_frame": (case_student_persona_reaches_frame, ()),
    "teacher_home_loads_on_demand": (case_teacher_home_loads_on_demand, ()),
    "dark_appearance_applies": (case_dark_appearance_applies, ()),
    "app_config_over_bridge": (case_app_config_over_bridge, ()),
    "command_outside_permission_list_refused": (case_command_outside_permission_list_refused, ()),
    "inline_script_refused": (case_inline_script_refused, ()),
    "loopback_fetch_blocked": (case_loopback_fetch_blocked, ()),
    "second_launch_hands_over_deep_link": (case_second_launch_hands_over_deep_link, ()),
    "launch_deep_link_is_current": (case_launch_deep_link_is_current, (LAUNCH_LINK,)),
    "web_storage_survives_restart": (case_web_storage_survives_restart, ()),
    "navigation_away_and_new_windows_refused": (case_navigation_away_and_new_windows_refused, ()),
    "journal_export_saved_byte_identical": (case_journal_export_saved_byte_identical, ()),
    "window_size_and_resize_events": (case_window_size_and_resize_events, ()),
    "bridge_refuses_what_it_cannot_carry": (case_bridge_refuses_what_it_cannot_carry, ()),
    "two_prints_in_one_task_both_print": (case_two_prints_in_one_task_both_print, ()),
    "student_sits_class_test_by_keyboard": (case_student_sits_class_test_by_keyboard, ()),
}
# Cases that run the executable on their own, without a WebDriver session.
PLAIN_CASES = {"no_display_is_reported": run_without_display}


def private_environment(home):
    env = dict(os.environ)
    env.update(
        HOME=home,
        XDG_DATA_HOME=os.path.join(home, "data"),
        XDG_CONFIG_HOME=os.path.join(home, "config"),
        XDG_CACHE_HOME=os.path.join(home, "cache"),
    )
    env.pop("WAYLAND_DISPLAY", None)
    # Some containers cannot start WebKit's bubblewrap sandbox. Where that is so, the caller may
    # turn it off for the test run only; the shipped program never does.
    if os.environ.get("VERIDEX_E2E_DISABLE_WEBKIT_SANDBOX") == "1":
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    return env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--case", required=True, choices=sorted([*CASES, *PLAIN_CASES]))
    options = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        print("desktop end-to-end tests need DISPLAY; run them inside scripts/with-session.sh", file=sys.stderr)
        return 1
    if not shutil.which("WebKitWebDriver"):
        print("WebKitWebDriver is missing (Debian package webkit2gtk-driver)", file=sys.stderr)
        return 1

    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(CaseFailed("case deadline passed")))
    signal.alarm(CASE_DEADLINE_S)

    home = tempfile.mkdtemp(prefix="vx-e2e-")
    driver = None
    try:
        env = private_environment(home)
        # Test builds save without asking, into this folder.
        save_dir = os.path.join(home, "saved")
        os.makedirs(save_dir)
        env["VERIDEX_TEST_SAVE_DIR"] = save_dir
        # ... and print, into this one.
        print_dir = os.path.join(home, "printed")
        os.makedirs(print_dir)
        env["VERIDEX_TEST_PRINT_DIR"] = print_dir
        ctx = {"binary": options.binary, "env": env, "save_dir": save_dir, "print_dir": print_dir}
        if options.case in PLAIN_CASES:
            PLAIN_CASES[options.case](ctx)
        else:
            run, extra_args = CASES[options.case]
            driver = Driver(options.binary, env, extra_args)
            run(driver, ctx)
        print(f"{options.case}: passed")
        return 0
    except (CaseFailed, OSError, subprocess.SubprocessError) as error:
        print(f"{options.case}: FAILED: {error}", file=sys.stderr)
        if driver:
            print(f"the page then: {page_snapshot(driver)}", file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        if driver:
            driver.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
