#!/usr/bin/env python3
"""The whole desktop sign-in road on the real-mode executable, with nothing faked inside the app.

The executable is built with a loopback service (https://localhost:PORT) and an identity provider
whose Frontend API is https://localhost. This harness stands in for everything outside the app:
a throwaway certificate authority (the test build trusts the file it is written to), the demo
workspace's loopback server behind TLS as the service, the identity provider's Frontend API, the
user's browser (a capturing URL handler made the default in a private XDG configuration) and the
hosted sign-in page (it seals a ticket to the key in the captured URL and opens the deep link).

Needs DISPLAY and a Secret Service (scripts/with-session.sh), WebKitWebDriver, node, openssl,
openbox for the class-test case, and 127.0.0.1:443 for the identity provider's stand-in (root, or
a lowered net.ipv4.ip_unprivileged_port_start). Every wait is bounded; whatever was started is stopped.
"""

import argparse
import base64
import json
import os
import secrets
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

# The harness imports its neighbours; leave no compiled copies in the source tree.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

from run_desktop_e2e import CaseFailed, Driver, check, private_environment, stop_group, wait_until  # noqa: E402
from standins import IdentityProvider, ServiceFront, server_context  # noqa: E402
import file_road  # noqa: E402
import keyring  # noqa: E402
from test_ca import make_test_pki  # noqa: E402

CASE_DEADLINE_S = 160
# Two starts, an outage and a kill take longer than a sign-in.
LONG_CASE_DEADLINE_S = 280
FRONTEND_API_PORT = 443
IDENTITY_KEY = "vx.desktop.clerkClient"
IDENTITY_RECORD_FILE = IDENTITY_KEY.encode().hex() + ".bin"
CAPTURE_DESKTOP_FILE = "vx-e2e-capture.desktop"


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def session_jwt(session_id):
    header = b64url(json.dumps({"alg": "RS256", "typ": "JWT"}).encode())
    now = int(time.time())
    payload = b64url(json.dumps({"sub": "user_e2e", "sid": session_id, "iat": now, "exp": now + 3600}).encode())
    return f"{header}.{payload}.{b64url(secrets.token_bytes(32))}"


def install_capturing_browser(env, home):
    """Makes a script that writes each URL to a file the default handler for http and https."""
    captured = os.path.join(home, "opened-urls.txt")
    script = os.path.join(home, "capture-url")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{captured}'\n")
    os.chmod(script, 0o700)
    applications = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, CAPTURE_DESKTOP_FILE), "w", encoding="utf-8") as f:
        f.write(
            "[Desktop Entry]\nType=Application\nName=URL capture\nNoDisplay=true\n"
            f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
        )
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w", encoding="utf-8") as f:
        f.write(
            "[Default Applications]\n"
            f"x-scheme-handler/http={CAPTURE_DESKTOP_FILE}\nx-scheme-handler/https={CAPTURE_DESKTOP_FILE}\n"
        )
    return captured


def captured_urls(path):
    try:
        with open(path, encoding="utf-8") as f:
            return [line.strip() for line in f if line.strip()]
    except FileNotFoundError:
        return []


def start_demo_server(bundle, jwt, env, public_origin, persona="student"):
    """The demo workspace on plain loopback HTTP; the session token stands for the persona. Storage
    addresses it hands out are on the service's public origin, behind the TLS front."""
    check(os.path.isfile(bundle), f"demo server bundle missing: {bundle}")
    proc = subprocess.Popen(
        ["node", bundle, "--port", "0", "--token", f"{jwt}={persona}", "--inspect", "--origin", public_origin],
        env=env,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        start_new_session=True,
    )
    selector = selectors.DefaultSelector()
    selector.register(proc.stdout, selectors.EVENT_READ)
    deadline = time.monotonic() + 20
    line = b""
    try:
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not selector.select(timeout=left):
                raise CaseFailed("the demo server did not report ready within 20s")
            chunk = os.read(proc.stdout.fileno(), 256)
            if not chunk:
                raise CaseFailed("the demo server exited: " + proc.stderr.read().decode(errors="replace"))
            line += chunk
    except BaseException:
        stop_group(proc)
        raise
    finally:
        selector.close()
    words = line.decode().split()
    check(len(words) == 2 and words[0] == "ready", f"unexpected demo server output: {line!r}")
    return proc, urllib.parse.urlsplit(words[1]).port


def listen(kind, port, **kwargs):
    try:
        return kind(port, **kwargs).start()
    except OSError as error:
        hint = " (needs root or a lowered net.ipv4.ip_unprivileged_port_start)" if port < 1024 else ""
        raise CaseFailed(f"cannot listen on 127.0.0.1:{port} for the {kind.__name__} stand-in{hint}: {error}")


def app_pids(driver):
    """The processes WebKitWebDriver started (the app), so a restart can wait for them to end."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == driver.proc.pid:
            pids.append(int(entry))
    return pids


def close_app(driver):
    pids = app_pids(driver)
    driver.close()

    def gone():
        return all(not os.path.exists(f"/proc/{pid}") or _is_zombie(pid) for pid in pids)

    try:
        wait_until(gone, 10, "the app to quit")
    except CaseFailed:
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        wait_until(gone, 5, "the app to be stopped")


def _is_zombie(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def find(driver, css):
    answer = driver._call("POST", f"/session/{driver.session}/element", {"using": "css selector", "value": css})
    return next(iter(answer["value"].values()))


def click(driver, css):
    """A real WebDriver click, as the user's pointer would do it."""
    element = find(driver, css)
    driver._call("POST", f"/session/{driver.session}/element/{element}/click", {})


def type_into(driver, css, text):
    """Real key presses into a field, one input event per character."""
    element = find(driver, css)
    driver._call("POST", f"/session/{driver.session}/element/{element}/value", {"text": text})


def shown(driver, test_id):
    return driver.execute(
        "const el = document.querySelector(`[data-testid=\"${arguments[0]}\"]`);"
        "return !!el && el.getClientRects().length > 0;",
        test_id,
    )


def click_when_shown(driver, css, timeout_s, what):
    wait_until(lambda: driver.execute("return !!document.querySelector(arguments[0]);", css), timeout_s, what)
    click(driver, css)


SCREEN = (
    "const shown = (id) => { const el = document.querySelector(`[data-testid=\"${id}\"]`);"
    " return !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden'; };"
    "const frame = document.querySelector('[data-testid=\"app-frame\"]');"
    "const error = document.querySelector('[data-testid=\"sign-in-error\"]');"
    "return { welcome: shown('welcome'), start: shown('sign-in-start'), waiting: shown('sign-in-waiting'),"
    " frame: shown('app-frame') ? frame.dataset.role : null, error: error ? error.textContent : null };"
)


def screen(driver):
    return driver.execute(SCREEN)


def wait_for_frame(driver, what, forbid_welcome=False, role="student"):
    def reached():
        now = screen(driver)
        if now["error"]:
            raise CaseFailed(f"{what}: the sign-in screen reports {now['error']!r}")
        if forbid_welcome and (now["welcome"] or now["start"]):
            raise CaseFailed(f"{what}: the welcome screen showed although an identity was stored")
        return now if now["frame"] else None

    now = wait_until(reached, 45, what)
    check(now["frame"] == role, f"{what}: the frame is not the {role}'s: {now}")


def vault_files(env):
    vault = os.path.join(env["XDG_DATA_HOME"], "app.veridex.desktop", "vault")
    try:
        return sorted(name for name in os.listdir(vault) if name.endswith(".bin"))
    except FileNotFoundError:
        return []


def calls(provider, path):
    return [entry for entry in provider.log() if entry["path"] == path]


def record_path(env):
    return os.path.join(env["XDG_DATA_HOME"], "app.veridex.desktop", "vault", IDENTITY_RECORD_FILE)


def restart(ctx):
    close_app(ctx["driver"])
    driver = ctx["driver"] = Driver(ctx["binary"], ctx["env"])
    driver.wait_for_page()
    return driver


def sign_in(ctx):
    """From a fresh start to the student frame through the browser and the deep link."""
    env, binary, port = ctx["env"], ctx["binary"], ctx["service_port"]
    idp, service = ctx["idp"], ctx["service"]
    tokens_path = f"/v1/client/sessions/{idp.session_id}/tokens"

    driver = ctx["driver"] = Driver(binary, env)
    driver.wait_for_page()
    config = driver.invoke("app_config")
    check(
        config.get("ok", {}).get("apiBaseUrl") == f"https://localhost:{port}"
        and config["ok"].get("clerkFrontendApi") == "https://localhost",
        f"the executable is not in real mode: {config}",
    )

    # The user presses the sign-in button; the app asks the desktop's default browser to open the
    # hosted sign-in page, which our capturing handler records.
    wait_until(lambda: screen(driver)["start"], 30, "the sign-in button")
    click(driver, '[data-testid="sign-in-start"]')
    urls = wait_until(lambda: captured_urls(ctx["captured"]), 15, "the browser to be asked for the sign-in page")
    check(len(urls) == 1, f"the browser was opened more than once: {urls}")
    page = urllib.parse.urlsplit(urls[0])
    check(
        (page.scheme, page.netloc, page.path) == ("https", f"localhost:{port}", "/desktop/sign-in"),
        f"unexpected sign-in page: {urls[0]}",
    )
    query = urllib.parse.parse_qs(page.query)
    check(len(query.get("key", [])) == 1 and len(query.get("state", [])) == 1, f"key or state missing: {urls[0]}")
    key, state = query["key"][0], query["state"][0]
    check(len(state) == 32, f"the state is not 32 characters: {state!r}")
    # The browser may be asked before the screen has switched to waiting.
    wait_until(lambda: screen(driver)["waiting"], 10, "the sign-in screen to wait for the browser")

    # The sign-in page seals the ticket to the app's key and opens the deep link, which starts a
    # second instance that hands the link to the running one.
    sealed = subprocess.run(
        ["node", os.path.join(HERE, "seal_ticket.mjs"), ctx["info_label"]],
        input=json.dumps({"key": key, "ticket": idp.ticket}).encode(),
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        timeout=20,
    )
    check(sealed.returncode == 0, "sealing failed: " + sealed.stderr.decode(errors="replace"))
    link = "veridex://auth/callback?" + urllib.parse.urlencode(
        {"sealed": sealed.stdout.decode().strip(), "state": state}
    )
    second = subprocess.run([binary, link], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    check(second.returncode == 0, "the deep-link launch failed: " + second.stderr.decode(errors="replace"))

    wait_for_frame(driver, "signing in", role=ctx.get("persona", "student"))

    sign_ins = calls(idp, "/v1/client/sign_ins")
    check(len(sign_ins) == 1, f"expected one ticket redemption: {sign_ins}")
    check(
        sign_ins[0]["native"] and sign_ins[0]["authorization"] is None
        and sign_ins[0]["form"] == {"strategy": ["ticket"], "ticket": [idp.ticket]},
        f"unexpected ticket redemption: {sign_ins[0]}",
    )
    token_calls = calls(idp, tokens_path)
    check(token_calls and all(c["authorization"] == idp.client_token for c in token_calls),
          f"session tokens were not asked for with the client token: {token_calls}")

    files = vault_files(env)
    check(IDENTITY_RECORD_FILE in files, f"no identity record in the vault: {files}")
    with open(record_path(env), "rb") as f:
        stored = f.read()
    for secret in (idp.client_token, idp.session_id):
        check(secret.encode() not in stored, "the identity record is stored in plain text")

    requests = [r for r in service.log() if r["path"].startswith("/api/v1/")]
    bearer = f"Bearer {idp.jwt}"
    me = [r for r in requests if r["path"] == "/api/v1/me"]
    check(me and all(r["authorization"] == bearer for r in me), f"the account read lacked the bearer token: {me}")
    strays = [r for r in requests if r["authorization"] not in (None, bearer)]
    check(not strays, f"service calls with another authorization: {strays}")
    return driver


def case_sign_in_restart_sign_out(ctx):
    env, idp = ctx["env"], ctx["idp"]
    tokens_path = f"/v1/client/sessions/{idp.session_id}/tokens"
    sign_in(ctx)

    # A restart boots straight into the frame: the identity survived in the secure store.
    before = len(calls(idp, tokens_path))
    driver = restart(ctx)
    wait_for_frame(driver, "restarting", forbid_welcome=True)
    check(len(calls(idp, tokens_path)) > before, "the restarted app never asked for a session token")
    check(len(calls(idp, "/v1/client/sign_ins")) == 1, "the restarted app redeemed a ticket again")

    # Signing out through the account menu ends the session and empties the vault.
    click(driver, '[data-testid="account-menu"] button')
    wait_until(lambda: driver.execute("return !!document.querySelector('[data-testid=\"menu-signOut\"]');"),
               10, "the account menu")
    click(driver, '[data-testid="menu-signOut"]')
    wait_until(lambda: screen(driver)["welcome"], 30, "the welcome screen after signing out")
    end_path = f"/v1/client/sessions/{idp.session_id}/end"
    ended = wait_until(lambda: calls(idp, end_path), 10, "the identity provider's session to end")
    check(len(ended) == 1 and ended[0]["authorization"] == idp.client_token,
          f"the identity provider's session was not ended: {ended}")
    wait_until(lambda: vault_files(env) == [], 10, "the vault to be emptied")
    foreign = [c for c in idp.log() if not c["native"]]
    check(not foreign, f"identity provider calls without _is_native=1: {foreign}")


def case_session_ended_elsewhere_signs_out(ctx):
    env, idp = ctx["env"], ctx["idp"]
    sign_in(ctx)
    idp.end_session()

    # The stored identity no longer yields a token: the app lands on the welcome screen and the
    # record is gone from the vault, not merely ignored.
    driver = restart(ctx)

    def welcome():
        now = screen(driver)
        check(not now["frame"], f"the frame showed for an ended session: {now}")
        return now["welcome"]

    wait_until(welcome, 45, "the welcome screen for an ended session")
    wait_until(lambda: not os.path.exists(record_path(env)), 10, "the identity record to be deleted")
    check(len(calls(idp, "/v1/client/sign_ins")) == 1, "the app redeemed a ticket again")


OPEN_TEST = "asg_ct1"
# Answered while the service is down: single choice, true/false, and a typed blank.
OUTAGE_ANSWERS = (
    (0, '[data-testid="question-0"] input[type="radio"]', None),
    (2, '[data-testid="question-2"] input[type="radio"]', None),
    (3, '[data-testid="answer-blank"]', "WHERE"),
)


def inspect_attempt(ctx, attempt_id):
    """What the demo server holds for the attempt: its record and the lab events it kept."""
    url = f"http://127.0.0.1:{ctx['demo_port']}/test-inspection/attempts/{urllib.parse.quote(attempt_id)}"
    with urllib.request.urlopen(url, timeout=5) as response:
        return json.load(response)


def active_attempt(driver):
    answer = driver.invoke("store_get", {"key": "vx.desktop.activeAttempt"})
    check(isinstance(answer.get("ok"), str), f"no active-attempt pointer in the secure store: {answer}")
    return json.loads(answer["ok"])


def device_copy(driver, attempt_id):
    keys = driver.invoke("store_keys").get("ok") or []
    mine = [k for k in keys if k.startswith("vx.answers.") and attempt_id in k]
    if len(mine) != 1:
        return None
    text = driver.invoke("store_get", {"key": mine[0]}).get("ok")
    return json.loads(text) if isinstance(text, str) else None


def is_fullscreen(driver):
    return driver.invoke("shell:is_fullscreen").get("ok") is True


def save_status(driver):
    return driver.execute(
        "const el = document.querySelector('[data-testid=\"save-status\"]');"
        "return el ? el.getAttribute('data-status') : null;"
    )


def open_player_from_class_tests(driver):
    click_when_shown(driver, '[data-testid="nav-tests"]', 20, "the class tests entry")
    click_when_shown(driver, f'[data-testid="test-{OPEN_TEST}"] button', 20, "the open class test")


def wait_for_question(driver, index):
    wait_until(lambda: shown(driver, f"question-{index}"), 15, f"question {index + 1}")


def case_class_test_survives_outage_and_kill(ctx):
    driver = sign_in(ctx)
    front = ctx["service"]

    # Starting the open test puts the window into full screen and records "entered".
    open_player_from_class_tests(driver)
    click_when_shown(driver, '[data-testid="details-start"]', 10, "the test details")
    wait_until(lambda: shown(driver, "exam") and shown(driver, "lab-mode"), 30, "the player in lab mode")
    wait_for_question(driver, 0)
    wait_until(lambda: is_fullscreen(driver), 15, "the window to go full screen")
    pointer = active_attempt(driver)
    attempt_id = pointer["attemptId"]
    wait_until(lambda: any(e["kind"] == "entered" for e in inspect_attempt(ctx, attempt_id)["labEvents"]),
               30, "the service to receive the entered event")

    # Leaving full screen is noted and reaches the service; the student returns to full screen.
    driver.invoke("shell:set_fullscreen", {"fullscreen": False})
    wait_until(lambda: not is_fullscreen(driver), 15, "the window to leave full screen")
    wait_until(lambda: shown(driver, "lab-warning"), 15, "the left-full-screen warning")

    def left_received():
        return [e for e in inspect_attempt(ctx, attempt_id)["labEvents"] if e["kind"] == "left_fullscreen"]

    left = wait_until(left_received, 30, "the service to receive the left_fullscreen event")
    check(len(left) == 1, f"one exit was recorded more than once: {left}")
    click(driver, '[data-testid="lab-warning"] button')
    back = lambda: not shown(driver, "lab-warning") and is_fullscreen(driver)  # noqa: E731
    try:
        wait_until(back, 8, "the return to full screen")
    except CaseFailed:
        # The window manager can drop a full-screen request that arrives while it is still
        # finishing the exit; the warning stays up, and a student presses again.
        if shown(driver, "lab-warning"):
            click(driver, '[data-testid="lab-warning"] button')
        wait_until(back, 15, "the return to full screen after a second press")

    # The service goes away; three answers are given and kept on this computer.
    front.go_down()
    for index, css, text in OUTAGE_ANSWERS:
        if not shown(driver, f"question-{index}"):
            click(driver, f'[data-testid="nav-q-{index + 1}"]')
            wait_for_question(driver, index)
        if text is None:
            click(driver, css)
        else:
            type_into(driver, css, text)

    def kept():
        copy = device_copy(driver, attempt_id)
        if copy is None:
            return None
        answered = {entry["itemIndex"]: entry["answer"] for entry in copy.get("answers", [])}
        return answered if all(index in answered for index, _, _ in OUTAGE_ANSWERS) else None

    # The typed text is committed after a pause; the copy names all three once it is.
    answered = wait_until(kept, 20, "the three answers in the device copy")
    wait_until(lambda: save_status(driver) == "offline", 30, "the player to report answers kept offline")
    held = inspect_attempt(ctx, attempt_id)["attempt"]["answers"]
    check(all(held[index] is None for index, _, _ in OUTAGE_ANSWERS),
          f"answers reached the service during the outage: {held}")

    # The app is killed outright and started again while the service is still down.
    kill_app(driver)
    ctx["driver"] = None
    driver = ctx["driver"] = Driver(ctx["binary"], ctx["env"])
    driver.wait_for_page()

    def offline_start():
        now = screen(driver)
        if now["welcome"] or now["start"]:
            raise CaseFailed(f"the restarted app asked to sign in again: {now}")
        return shown(driver, "session-error") or now["frame"] or shown(driver, "exam")

    wait_until(offline_start, 60, "the restarted app to settle while the service is down")
    front.come_up()

    # The stored pointer to the open attempt takes the restarted app back into the player, which
    # sends what the killed app kept.
    wait_until(lambda: recover_player(driver), 60, "the restarted app to resume the test")
    wait_until(lambda: is_fullscreen(driver), 15, "the resumed test to go full screen again")

    def delivered():
        now = inspect_attempt(ctx, attempt_id)["attempt"]["answers"]
        return now if all(now[index] == answered[index] for index, _, _ in OUTAGE_ANSWERS) else None

    wait_until(delivered, 45, "the three answers to reach the service")
    check(answered[3] == {"kind": "text", "text": "WHERE"}, f"the typed answer was not kept whole: {answered[3]}")
    wait_until(lambda: save_status(driver) == "saved", 30, "the player to report every answer saved")

    # The resumed run entered again; going back to full screen is no exit.
    def kinds():
        seen = [e["kind"] for e in inspect_attempt(ctx, attempt_id)["labEvents"]]
        return seen if seen.count("entered") == 2 else None

    seen = wait_until(kinds, 30, "the service to receive the resumed run's entered event")
    check(seen.count("left_fullscreen") == 1 and "returned" in seen, f"unexpected integrity events: {seen}")


def start_window_manager(env, home):
    """Full screen is a window manager's answer to the app's request; a bare display has none.
    Answers the process to stop, or None when the display already has a manager."""
    check(shutil.which("openbox"), "openbox is missing (Debian package openbox): full screen needs a window manager")
    ready = os.path.join(home, "wm-ready")
    log = open(os.path.join(home, "wm.log"), "wb")
    proc = subprocess.Popen(
        ["openbox", "--sm-disable", "--startup", f"touch {ready}"],
        env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
    )
    log.close()

    def settled():
        if os.path.exists(ready):
            return "running"
        return "exited" if proc.poll() is not None else None

    try:
        outcome = wait_until(settled, 15, "the window manager to start")
    except BaseException:
        stop_group(proc)
        raise
    if outcome == "exited":
        with open(os.path.join(home, "wm.log"), encoding="utf-8", errors="replace") as f:
            said = f.read()
        check("already" in said.lower(), f"the window manager did not start: {said}")
        return None
    return proc


def kill_app(driver):
    """SIGKILL to the app's process group (the web processes go with it) and to the driver."""
    pids = app_pids(driver)
    check(pids, "no app process to kill")
    for pid in pids:
        try:
            os.killpg(os.getpgid(pid), signal.SIGKILL)
        except ProcessLookupError:
            pass
    wait_until(lambda: all(_is_zombie(pid) for pid in pids), 10, "the killed app to be gone")
    stop_group(driver.proc)


def recover_player(driver):
    """The player, pressing "Try again" on the error the outage left at start-up."""
    now = screen(driver)
    if now["welcome"] or now["start"]:
        raise CaseFailed(f"the restarted app asked to sign in again: {now}")
    if shown(driver, "exam"):
        return True
    if shown(driver, "session-error"):
        click(driver, '[data-testid="session-error"] .vx-button--primary')
    return None


CASES = {
    "sign_in_restart_sign_out": case_sign_in_restart_sign_out,
    "session_ended_elsewhere_signs_out": case_session_ended_elsewhere_signs_out,
    "class_test_survives_outage_and_kill": case_class_test_survives_outage_and_kill,
    **file_road.CASES,
    **keyring.CASES,
}
LONG_CASES = {"class_test_survives_outage_and_kill", "file_road_gallery_screen_uploads_large_video",
              *keyring.CASES}
WINDOW_MANAGER_CASES = {"class_test_survives_outage_and_kill", *keyring.MIDTEST_CASES}


def run_case(options, home):
    env = private_environment(home)
    # The test build saves and prints without a dialog into these, where the cases read them.
    save_dir, print_dir = os.path.join(home, "saved"), os.path.join(home, "printed")
    os.makedirs(save_dir)
    os.makedirs(print_dir)
    env.update(VERIDEX_TEST_SAVE_DIR=save_dir, VERIDEX_TEST_PRINT_DIR=print_dir)
    ctx = {
        "binary": options.binary,
        "env": env,
        "service_port": options.service_port,
        "info_label": options.info_label,
        "captured": install_capturing_browser(env, home),
        "home": home,
        "save_dir": save_dir,
        "print_dir": print_dir,
        "sign_in": sign_in,
        "harness": sys.modules[__name__],
    }
    pki = os.path.join(home, "pki")
    os.mkdir(pki, 0o700)
    ca, cert, key = make_test_pki(pki)
    os.makedirs(os.path.dirname(options.ca_file), exist_ok=True)
    shutil.copyfile(ca, options.ca_file)
    context = server_context(cert, key)

    session_id = "sess_" + secrets.token_hex(8)
    jwt = session_jwt(session_id)
    started = []
    try:
        if options.case in keyring.CASES:
            # Before anything starts with env: the app's keyring is the case's own.
            ctx["keyring"] = keyring.PrivateKeyring(env, home, options.case in keyring.MIDTEST_CASES)
            started.append(ctx["keyring"].stop)
        ctx["persona"] = file_road.PERSONAS.get(options.case, "student")
        demo, demo_port = start_demo_server(options.demo_server, jwt, env,
                                            f"https://localhost:{options.service_port}", ctx["persona"])
        started.append(lambda: stop_group(demo))
        ctx["demo_port"] = demo_port
        ctx["idp"] = listen(
            IdentityProvider, FRONTEND_API_PORT, context=context,
            ticket="ticket_" + secrets.token_urlsafe(24), client_token="client_" + secrets.token_urlsafe(24),
            session_id=session_id, jwt=jwt,
        )
        started.append(ctx["idp"].stop)
        ctx["service"] = listen(ServiceFront, options.service_port, context=context, backend_port=demo_port)
        started.append(ctx["service"].stop)
        if options.case in WINDOW_MANAGER_CASES:
            manager = start_window_manager(env, home)
            if manager is not None:
                started.append(lambda: stop_group(manager))
        CASES[options.case](ctx)
    finally:
        if ctx.get("driver"):
            close_app(ctx["driver"])
        for stop in reversed(started):
            stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--ca-file", required=True)
    parser.add_argument("--service-port", type=int, required=True)
    parser.add_argument("--demo-server", required=True)
    parser.add_argument("--info-label", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    options = parser.parse_args()

    for variable, why in (("DISPLAY", "a display"), ("DBUS_SESSION_BUS_ADDRESS", "a Secret Service")):
        if not os.environ.get(variable):
            print(f"real-mode end-to-end tests need {why} ({variable}); run them inside scripts/with-session.sh",
                  file=sys.stderr)
            return 1
    for tool, package in (("WebKitWebDriver", "webkit2gtk-driver"), ("openssl", "openssl"), ("node", "nodejs")):
        if not shutil.which(tool):
            print(f"{tool} is missing (Debian package {package})", file=sys.stderr)
            return 1

    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(CaseFailed("case deadline passed")))
    signal.alarm(LONG_CASE_DEADLINE_S if options.case in LONG_CASES else CASE_DEADLINE_S)
    home = tempfile.mkdtemp(prefix="vx-e2e-real-")
    try:
        run_case(options, home)
        print(f"{options.case}: passed")
        return 0
    except (CaseFailed, OSError, RuntimeError, subprocess.SubprocessError) as error:
        print(f"{options.case}: FAILED: {error}", file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
