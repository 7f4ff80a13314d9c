"""The keyring under a class test on a lab machine: its daemon restarts, or it locks, mid-test.

Each case runs the app on a session bus and a gnome-keyring daemon of its own (so restarting or
locking it disturbs no other test), signs in, opens the class test and gives one answer while the
service is up. Then the keyring misbehaves and the service goes down; the student gives two more
answers, which must be kept on this computer. The app is killed, the keyring is back (unlocked, as
after logging in again), the app starts while the service is still down and the service returns.
Every answer typed must be in the restarted app's device copy and then at the service: the case
prints how many were typed, restored and lost, and fails unless none was lost. A locked keyring
must also raise no unlock prompt while the test is open. A third case starts the app with no
keyring running at all: the start-up screen must say so.
"""

import json
import os
import re
import signal
import subprocess
import time

from run_desktop_e2e import CaseFailed, Driver, check, wait_until

# The password the keyring is unlocked with, at start and at each "log in again".
PASSWORD = "vx-e2e"
PROMPTER = "org.gnome.keyring.SystemPrompter"
LOGIN_COLLECTION = "/org/freedesktop/secrets/collection/login"

# One answer while everything works, two after the keyring's trouble, with the service down.
BEFORE = ((0, '[data-testid="question-0"] input[type="radio"]', None),)
AFTER = (
    (2, '[data-testid="question-2"] input[type="radio"]', None),
    (3, '[data-testid="answer-blank"]', "WHERE"),
)


BUS_WITHOUT_ACTIVATION = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={runtime}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class PrivateKeyring:
    """A session bus and an unlocked gnome-keyring daemon for one case. Points env at them (the
    bus, and a runtime directory of its own, where the daemon keeps its control socket)."""

    def __init__(self, env, home, activation=True):
        self.env = env
        runtime = os.path.join(home, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        config = ["--session"]
        if not activation:
            # A bus that starts nothing by itself: a stopped keyring stays missing.
            path = os.path.join(home, "bus.conf")
            with open(path, "w", encoding="utf-8") as f:
                f.write(BUS_WITHOUT_ACTIVATION.format(runtime=runtime))
            config = [f"--config-file={path}"]
        printed = subprocess.run(
            ["dbus-daemon", *config, "--fork", "--print-address=1", "--print-pid=1"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=15, check=False,
        )
        lines = printed.stdout.decode().split()
        check(printed.returncode == 0 and len(lines) == 2,
              "dbus-daemon did not start: " + printed.stderr.decode(errors="replace"))
        self.address, self.bus_pid = lines[0], int(lines[1])
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        self.start()

    def _bus(self, *args):
        done = subprocess.run(
            ["dbus-send", "--session", "--print-reply", *args],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10, check=False,
        )
        return done.stdout.decode() if done.returncode == 0 else None

    def owner_pid(self, name):
        reply = self._bus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.GetConnectionUnixProcessID", f"string:{name}")
        found = re.search(r"uint32 (\d+)", reply or "")
        return int(found.group(1)) if found else None

    def start(self):
        """As a login does: the daemon starts, or the running one is unlocked, with the password."""
        subprocess.run(
            ["gnome-keyring-daemon", "--unlock", "--components=secrets"],
            input=PASSWORD.encode(), env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=15, check=False,
        )
        wait_until(lambda: self.owner_pid("org.freedesktop.secrets"), 10, "the keyring daemon to start")

    def kill(self):
        pid = self.owner_pid("org.freedesktop.secrets")
        check(pid, "no keyring daemon to stop")
        os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not _alive(pid), 10, "the keyring daemon to die")

    def restart(self):
        self.kill()
        self.start()

    def lock(self):
        reply = self._bus("--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
                          "org.freedesktop.Secret.Service.Lock", f"array:objpath:{LOGIN_COLLECTION}")
        check(reply is not None and LOGIN_COLLECTION in reply, f"the keyring did not lock: {reply!r}")

    def prompted(self):
        """Whether an unlock prompt was asked for: the prompter is started on the bus for it."""
        return self.owner_pid(PROMPTER) is not None

    def stop(self):
        for name in (PROMPTER, "org.freedesktop.secrets"):
            pid = self.owner_pid(name)
            if pid:
                _signal(pid, signal.SIGKILL)
        _signal(self.bus_pid, signal.SIGTERM)


def _signal(pid, sig):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def give(h, driver, answers):
    for index, css, text in answers:
        if not h.shown(driver, f"question-{index}"):
            h.click(driver, f'[data-testid="nav-q-{index + 1}"]')
            h.wait_for_question(driver, index)
        if text is None:
            h.click(driver, css)
        else:
            h.type_into(driver, css, text)


def answers_in(copy):
    return {entry["itemIndex"]: entry["answer"] for entry in (copy or {}).get("answers", [])}


def keyring_trouble_mid_test(ctx, trouble):
    h, keyring, front = ctx["harness"], ctx["keyring"], ctx["service"]
    driver = h.sign_in(ctx)
    h.open_player_from_class_tests(driver)
    h.click_when_shown(driver, '[data-testid="details-start"]', 10, "the test details")
    wait_until(lambda: h.shown(driver, "exam") and h.shown(driver, "lab-mode"), 30, "the player in lab mode")
    h.wait_for_question(driver, 0)

    def pointer():
        answer = driver.invoke("store_get", {"key": "vx.desktop.activeAttempt"}).get("ok")
        return json.loads(answer)["attemptId"] if isinstance(answer, str) else None

    attempt_id = wait_until(pointer, 15, "the active-attempt pointer in the secure store")

    give(h, driver, BEFORE)
    wait_until(lambda: h.inspect_attempt(ctx, attempt_id)["attempt"]["answers"][0] is not None, 30,
               "the first answer to reach the service")

    trouble(keyring)
    front.go_down()
    give(h, driver, AFTER)
    typed = len(BEFORE) + len(AFTER)

    def kept():
        try:
            held = answers_in(h.device_copy(driver, attempt_id))
        except CaseFailed:
            return None
        # A typed answer counts once the whole text is committed, not a first part of it.
        whole = all(index in held and (text is None or held[index] == {"kind": "text", "text": text})
                    for index, _, text in AFTER)
        return held if whole else None

    try:
        kept_now = wait_until(kept, 30, "the answers given after the keyring's trouble in the device copy")
    except CaseFailed as error:
        raise CaseFailed(f"{error}; the store answered {driver.invoke('store_keys')}") from None
    wait_until(lambda: h.save_status(driver) == "offline", 30, "the player to report answers kept offline")
    check(not keyring.prompted(), "an unlock prompt was asked for while the test was open")

    # Power cut; the keyring is back as after logging in again; the app starts with the service down.
    h.kill_app(driver)
    ctx["driver"] = None
    keyring.restart()
    driver = ctx["driver"] = Driver(ctx["binary"], ctx["env"])
    driver.wait_for_page()
    restored = wait_until(lambda: answers_in(h.device_copy(driver, attempt_id)) or None, 30,
                          "the restarted app's device copy")
    front.come_up()
    wait_until(lambda: h.recover_player(driver), 60, "the restarted app to resume the test")

    def at_service():
        now = h.inspect_attempt(ctx, attempt_id)["attempt"]["answers"]
        return now if all(now[i] is not None for i, _, _ in BEFORE + AFTER) else None

    try:
        service = wait_until(at_service, 45, "every answer to reach the service")
    except CaseFailed:
        service = h.inspect_attempt(ctx, attempt_id)["attempt"]["answers"]
    given = BEFORE + AFTER
    arrived = sum(1 for i, _, _ in given if service[i] is not None)
    back = sum(1 for i, _, _ in AFTER if restored.get(i) == kept_now.get(i))
    lost = typed - arrived
    print(f"answers typed {typed}, restored on this computer {back} of {len(AFTER)} given offline, "
          f"at the service {arrived}, lost {lost}")
    check(lost == 0 and back == len(AFTER), f"answers were lost: service holds {service}, device copy {restored}")
    check(service[3] == {"kind": "text", "text": "WHERE"}, f"the typed answer was not kept whole: {service[3]}")


def case_keyring_restart_mid_test(ctx):
    keyring_trouble_mid_test(ctx, lambda keyring: keyring.restart())


def case_keyring_locked_mid_test(ctx):
    def lock(keyring):
        keyring.lock()
        # Give a prompt, if one were asked for, time to be started.
        time.sleep(0.5)

    keyring_trouble_mid_test(ctx, lock)


def case_keyring_missing_at_start(ctx):
    """The app starts on a computer whose keyring is not running: the start-up screen names it
    (not "Something went wrong") with the way on, and "Try again" goes on once it runs."""
    h, keyring = ctx["harness"], ctx["keyring"]
    h.sign_in(ctx)
    h.close_app(ctx["driver"])
    ctx["driver"] = None
    keyring.kill()

    driver = ctx["driver"] = Driver(ctx["binary"], ctx["env"])
    driver.wait_for_page()
    alert = '[data-testid="session-error"] [role="alert"]'
    text = wait_until(lambda: driver.execute(f"const el = document.querySelector('{alert}');"
                                             "return el ? el.textContent : null;"), 45,
                      "the start-up error")
    catalogues = os.path.join(os.path.dirname(h.HERE), "..", "..", "client", "i18n")
    named = []
    for locale in ("en", "mr"):
        with open(os.path.join(catalogues, f"{locale}.json"), encoding="utf-8") as f:
            named.append(json.load(f)["errors.keychain_unavailable"])
    check(text in named, f"the start-up error does not name the missing keyring: {text!r}")

    keyring.start()
    h.click(driver, '[data-testid="session-error"] .vx-button--primary')
    h.wait_for_frame(driver, "trying again once the keyring runs", forbid_welcome=True)


CASES = {
    "keyring_missing_at_start": case_keyring_missing_at_start,
    "keyring_restart_mid_test": case_keyring_restart_mid_test,
    "keyring_locked_mid_test": case_keyring_locked_mid_test,
}
# Under an open class test, with a window manager for its full screen.
MIDTEST_CASES = {"keyring_restart_mid_test", "keyring_locked_mid_test"}
