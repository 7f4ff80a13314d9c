"""A school lab's faults under an open class test: power cuts, a full data disk, an outage across a
restart.

A power cut is SIGKILL: of the host alone (its web processes die when it is gone), or of the host
and every process under it at one moment (all are stopped first, then killed), so no web process
finishes anything after the cut. Offline is the service's TLS front refusing connections while the
demo server keeps the attempt. Each case gives answers (choices committed at once, typed text that
waits for its commit pause), cuts the power (the power-cut cases half a second after the last key)
or closes the app, starts it again and reopens the test, then counts for every answer given:
typed, restored (shown by the reopened player), at the service (the demo server's record) and lost
(neither). Typed text is kept on this computer 150 ms after its last key, so half a second is
more than enough to lose nothing.
"""

import os
import signal
import subprocess
import time

from run_desktop_e2e import CaseFailed, Driver, check, wait_until

# Long enough for the draft to reach the device copy, shorter than the commit pause plus a send.
CUT_AFTER_LAST_KEY_S = 0.5
# The data disk of the full-disk case: room for the vault and the web view's files.
SMALL_DISK = "8m"


class Gesture:
    """One answer: a choice (the input at `position` in the question) or text typed into it."""

    def __init__(self, index, position=None, text=None):
        self.index, self.position, self.text = index, position, text
        # What the question shows once given; read back from the page, so text typed after what a
        # field already held counts as its whole value.
        self.expected = None
        self.option_value = None

    def __repr__(self):
        what = f"choice {self.position}" if self.text is None else f"text {self.expected!r}"
        return f"q{self.index + 1} {what}"

    def matches_shown(self, shown):
        if not shown:
            return False
        if self.text is None:
            checked = shown["checked"]
            return self.position < len(checked) and checked[self.position]
        return shown["text"] == self.expected

    def matches_answer(self, answer):
        """The answer as the service or the device copy holds it."""
        if not isinstance(answer, dict):
            return False
        if self.text is not None:
            return answer.get("kind") == "text" and answer.get("text") == self.expected
        if answer.get("kind") == "boolean":
            return answer.get("value") is (self.position == 0)
        return answer.get("kind") == "options" and answer.get("optionIds") == [self.option_value]


READ_QUESTION = (
    "const q = document.querySelector(`[data-testid=\"question-${arguments[0]}\"]`);"
    "if (!q || q.getClientRects().length === 0) return null;"
    "const choices = [...q.querySelectorAll('input[type=radio], input[type=checkbox]')];"
    "const field = q.querySelector('[data-testid=\"answer-blank\"], [data-testid=\"answer-written\"],"
    " [data-testid=\"answer-program\"]');"
    "return { checked: choices.map((c) => c.checked), values: choices.map((c) => c.value),"
    " text: field ? field.value : null };"
)


VISIBLE_TEST_IDS = (
    "return [...document.querySelectorAll('[data-testid]')].filter((e) => e.getClientRects().length > 0)"
    ".map((e) => e.dataset.testid).filter((id) => !id.startsWith('nav-q-')).join(' ');"
)


def go_to(h, driver, index):
    # The offline banner can come in between where a click is aimed and where it lands, moving the
    # question buttons down a row: a click that opened another question is made again.
    for _ in range(3):
        if h.shown(driver, f"question-{index}"):
            return
        h.click(driver, f'[data-testid="nav-q-{index + 1}"]')
        try:
            wait_until(lambda: h.shown(driver, f"question-{index}"), 8, f"question {index + 1}")
            return
        except CaseFailed:
            pass
    raise CaseFailed(f"question {index + 1} did not open; the page shows {driver.execute(VISIBLE_TEST_IDS)}")


def give(h, driver, gestures):
    """Gives the answers; answers when the last key or click went in."""
    last = time.monotonic()
    for g in gestures:
        go_to(h, driver, g.index)
        q = f'[data-testid="question-{g.index}"]'
        if g.text is None:
            before = driver.execute(READ_QUESTION, g.index)
            g.option_value = before["values"][g.position]
            h.click(driver, f"{q} .vx-choice:nth-of-type({g.position + 1}) input")
            last = time.monotonic()
            wait_until(lambda: g.matches_shown(driver.execute(READ_QUESTION, g.index)), 5, f"{g} to show")
        else:
            h.type_into(driver, f'{q} [data-testid^="answer-"]:is(input, textarea)', g.text)
            last = time.monotonic()
            g.expected = driver.execute(READ_QUESTION, g.index)["text"]
            check(g.expected is not None and g.expected.endswith(g.text), f"typing into q{g.index + 1} showed {g.expected!r}")
    return last


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def _signal(pid, sig):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


def power_cut(h, driver, everything, at):
    """SIGKILL to the host, or to the host and all its web processes at one moment, at the
    monotonic time `at`."""
    hosts = h.app_pids(driver)
    check(hosts, "no app process to cut")
    tree = [pid for host in hosts for pid in descendants(host)]
    webkit = [pid for pid in tree if _name(pid).startswith("WebKit")]
    check(webkit, f"no web process under the host to cut: {[_name(p) for p in tree]}")
    victims = tree if everything else hosts
    late = time.monotonic() - at
    if late > 0:
        # A slower cut asks less of the app, never more; the line says so.
        print(f"the cut came {late:.2f} s later than asked", flush=True)
    time.sleep(max(0.0, -late))
    if everything:
        # Frozen first, so none of them acts on another's death before its own.
        for pid in victims:
            _signal(pid, signal.SIGSTOP)
    for pid in victims:
        _signal(pid, signal.SIGKILL)
    # After a host-only cut its web processes notice on their own; they must not outlive it long.
    wait_until(lambda: all(h._is_zombie(pid) for pid in tree), 15, "the cut app's processes to be gone")
    h.stop_group(driver.proc)


def _name(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as f:
            return f.read().strip()
    except OSError:
        return ""


def open_test(h, ctx):
    driver = h.sign_in(ctx)
    h.open_player_from_class_tests(driver)
    h.click_when_shown(driver, '[data-testid="details-start"]', 10, "the test details")
    wait_until(lambda: h.shown(driver, "exam") and h.shown(driver, "lab-mode"), 30, "the player in lab mode")
    h.wait_for_question(driver, 0)
    return driver, h.active_attempt(driver)["attemptId"]


def start_again(h, ctx):
    driver = ctx["driver"] = Driver(ctx["binary"], ctx["env"])
    driver.wait_for_page()
    return driver


def settle_offline(h, driver):
    """The restarted app, with the service down, shows the player or says why it cannot."""

    def settled():
        now = h.screen(driver)
        if now["welcome"] or now["start"]:
            raise CaseFailed(f"the restarted app asked to sign in again: {now}")
        return h.shown(driver, "session-error") or h.shown(driver, "exam") or now["frame"]

    wait_until(settled, 60, "the restarted app to settle while the service is down")


def kept_on_device(h, driver, attempt_id, gestures):
    try:
        copy = h.device_copy(driver, attempt_id) or {}
    except CaseFailed:
        return []
    held = {entry.get("itemIndex"): entry.get("answer") for entry in copy.get("answers", [])}
    return [g for g in gestures if g.matches_answer(held.get(g.index))]


def service_answers(h, ctx, attempt_id):
    return h.inspect_attempt(ctx, attempt_id)["attempt"]["answers"]


def at_service(h, ctx, attempt_id, gestures):
    held = service_answers(h, ctx, attempt_id)
    return [g for g in gestures if g.index < len(held) and g.matches_answer(held[g.index])]


def shown_now(h, driver, gestures):
    restored = []
    for g in gestures:
        go_to(h, driver, g.index)
        if g.matches_shown(driver.execute(READ_QUESTION, g.index)):
            restored.append(g)
    return restored


def count(h, ctx, driver, attempt_id, label, gestures, kept=None, wait_s=30):
    """Counts what the reopened player shows, waits for it to reach the service, and prints the
    line. An answer the player does not show is never sent, so it is not waited for."""
    # The player may fill in what it restored a moment after it shows.
    try:
        wait_until(lambda: len(shown_now(h, driver, gestures)) == len(gestures), 10, f"{label}: every answer shown")
    except CaseFailed:
        pass
    restored = shown_now(h, driver, gestures)
    try:
        wait_until(lambda: set(restored) <= set(at_service(h, ctx, attempt_id, gestures)), wait_s,
                   f"{label}: the restored answers at the service")
    except CaseFailed:
        pass
    sent = at_service(h, ctx, attempt_id, gestures)
    lost = [g for g in gestures if g not in sent and g not in restored]
    kept_text = "" if kept is None else f", kept on this computer {len(kept)} (of those given offline)"
    print(f"{label}: typed {len(gestures)}{kept_text}, restored {len(restored)}, at the service {len(sent)}, "
          f"lost {len(lost)}{' ' + repr(lost) if lost else ''}", flush=True)
    return {"restored": restored, "sent": sent, "lost": lost}


def reopen(h, driver):
    """Back into the player, pressing "Try again" if the start still shows the outage's error."""
    wait_until(lambda: h.recover_player(driver), 60, "the restarted app to resume the test")


def cut_and_restart(h, ctx, driver, last_key, everything, service_down):
    power_cut(h, driver, everything, last_key + CUT_AFTER_LAST_KEY_S)
    ctx["driver"] = None
    driver = start_again(h, ctx)
    if service_down:
        settle_offline(h, driver)
    return driver


def case_lab_power_cut_online(ctx):
    """Two cuts with the service up: host alone, then host and web processes. 0 lost each time."""
    h = ctx["harness"]
    driver, attempt_id = open_test(h, ctx)
    given = []
    for label, everything, gestures in (
        ("online, host cut", False, [Gesture(0, position=1), Gesture(3, text="alpha")]),
        ("online, host and web processes cut", True, [Gesture(2, position=0), Gesture(5, text="beta gamma")]),
    ):
        last_key = give(h, driver, gestures)
        given += gestures
        driver = cut_and_restart(h, ctx, driver, last_key, everything, service_down=False)
        reopen(h, driver)
        tally = count(h, ctx, driver, attempt_id, label, given)
        check(not tally["lost"], f"{label}: answers lost: {tally['lost']}")
        check(len(tally["sent"]) == len(given), f"{label}: the service lacks {set(given) - set(tally['sent'])}")


def case_lab_power_cut_offline(ctx):
    """Two cuts with the service down: every answer is in the device copy the restarted app reads
    while the service is still down, and at the service once it returns. 0 lost each time."""
    h, front = ctx["harness"], ctx["service"]
    driver, attempt_id = open_test(h, ctx)
    given = []
    for label, everything, gestures in (
        ("offline, host cut", False, [Gesture(0, position=1), Gesture(3, text="alpha")]),
        ("offline, host and web processes cut", True, [Gesture(2, position=0), Gesture(5, text="beta gamma")]),
    ):
        front.go_down()
        last_key = give(h, driver, gestures)
        given += gestures
        driver = cut_and_restart(h, ctx, driver, last_key, everything, service_down=True)
        # The copy holds what waits for the service: this round's answers.
        kept = kept_on_device(h, driver, attempt_id, gestures)
        front.come_up()
        reopen(h, driver)
        tally = count(h, ctx, driver, attempt_id, label, given, kept=kept)
        check(len(kept) == len(gestures), f"{label}: the device copy lacks {[g for g in gestures if g not in kept]}")
        check(not tally["lost"], f"{label}: answers lost: {tally['lost']}")
        check(len(tally["sent"]) == len(given), f"{label}: the service lacks {set(given) - set(tally['sent'])}")


def case_lab_restart_during_outage(ctx):
    """The app is closed and started again while the service is down. The test goes on offline
    from the paper kept on this computer: what was given before shows, more is answered; when the
    service returns the app goes back into the test and sends everything, with nothing pressed."""
    h, front = ctx["harness"], ctx["service"]
    driver, attempt_id = open_test(h, ctx)
    online = [Gesture(0, position=1)]
    give(h, driver, online)
    wait_until(lambda: at_service(h, ctx, attempt_id, online), 30, "the first answer at the service")
    front.go_down()
    offline = [Gesture(3, text="alpha"), Gesture(2, position=0)]
    give(h, driver, offline)
    given = online + offline
    wait_until(lambda: len(kept_on_device(h, driver, attempt_id, offline)) == len(offline), 20,
               "the offline answers in the device copy")
    wait_until(lambda: h.save_status(driver) == "offline", 30, "the player to report answers kept offline")

    h.close_app(driver)
    ctx["driver"] = None
    driver = start_again(h, ctx)
    settle_offline(h, driver)
    if not h.shown(driver, "offline-sitting"):
        raise CaseFailed("the restarted app did not go on with the test offline: the page shows "
                         f"{driver.execute(VISIBLE_TEST_IDS)}")
    h.wait_for_question(driver, 0)
    shown_offline = shown_now(h, driver, given)
    check(len(shown_offline) == len(given),
          f"the offline sitting shows {shown_offline} of the answers given before the restart {given}")
    after = [Gesture(7, position=2), Gesture(1, position=0)]
    give(h, driver, after)
    wait_until(lambda: len(kept_on_device(h, driver, attempt_id, after)) == len(after), 20,
               "the answers given in the offline sitting in the device copy")
    check(not at_service(h, ctx, attempt_id, after), "an answer reached the service while it was down")
    print(f"restart during an outage, offline: shown {len(shown_offline)} of {len(given)} given before the "
          f"restart, kept on this computer {len(after)} of {len(after)} given offline", flush=True)
    given = given + after
    # The answers given offline are typed and kept; a moment for the commit pause of typed text.
    time.sleep(1)
    front.come_up()
    # Nothing is pressed from here on.
    try:
        wait_until(lambda: not h.shown(driver, "offline-sitting") and h.shown(driver, "exam"), 60,
                   "the app to go back into the test by itself once the service is back")
    except CaseFailed:
        sent = at_service(h, ctx, attempt_id, given)
        print(f"restart during an outage: typed {len(given)}, restored offline {len(shown_offline)}, "
              f"at the service {len(sent)}, stranded on this computer {len(given) - len(sent)}", flush=True)
        raise
    # Still nothing pressed: the answers go out on their own; only then is the player read.
    try:
        wait_until(lambda: len(at_service(h, ctx, attempt_id, given)) == len(given), 30,
                   "the answers to reach the service by themselves")
    except CaseFailed:
        pass
    tally = count(h, ctx, driver, attempt_id, "restart during an outage", given, wait_s=5)
    check(not tally["lost"] and len(tally["sent"]) == len(given),
          f"answers did not reach the service by themselves: {tally}")


def mount_small_disk(path):
    os.makedirs(path, mode=0o700, exist_ok=True)
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={SMALL_DISK},mode=0700", "vx-lab-disk", path],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=10, check=False)
    check(done.returncode == 0, "cannot mount the small data disk (the suite runs in a mount namespace "
                                "of its own, as root): " + done.stdout.decode(errors="replace"))


def fill(path):
    """Writes one file until the disk has no block left."""
    filler = os.path.join(path, "filler")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    try:
        for size in (1 << 20, 4096, 1):
            try:
                while os.write(fd, b"\0" * size) > 0:
                    pass
            except OSError:
                pass
    finally:
        os.close(fd)
    st = os.statvfs(path)
    check(st.f_bavail == 0, f"the data disk still has {st.f_bavail} blocks free")
    return filler


def case_lab_full_disk_offline(ctx):
    """The data disk fills while the service is down. What was kept before stays kept through a
    cut; what is given after must either reach the device copy or be reported as not saved on this
    computer, never as kept; and with the room the test took when it opened, it reaches the copy."""
    h, front = ctx["harness"], ctx["service"]
    disk = os.path.join(ctx["env"]["XDG_DATA_HOME"], "app.veridex.desktop")
    mount_small_disk(disk)
    driver, attempt_id = open_test(h, ctx)
    online = [Gesture(0, position=1)]
    give(h, driver, online)
    wait_until(lambda: at_service(h, ctx, attempt_id, online), 30, "the first answer at the service")
    front.go_down()
    before = [Gesture(2, position=0)]
    give(h, driver, before)
    wait_until(lambda: kept_on_device(h, driver, attempt_id, before), 20, "the offline answer in the device copy")
    wait_until(lambda: h.save_status(driver) == "offline", 30, "the player to report answers kept offline")

    filler = fill(disk)
    full = [Gesture(3, text="alpha"), Gesture(7, position=2)]
    give(h, driver, full)
    # What the player says once the copy has been tried, against what the copy holds.
    time.sleep(1.5)
    status = h.save_status(driver)
    kept_while_full = kept_on_device(h, driver, attempt_id, full)
    print(f"disk full: the player says {status!r}; the device copy holds {len(kept_while_full)} of {len(full)}",
          flush=True)
    if len(kept_while_full) < len(full):
        check(status == "notKept", f"the player says {status!r} while the device copy lacks answers")
    else:
        check(status == "offline", f"the player says {status!r} with every answer kept")

    power_cut(h, driver, everything=True, at=time.monotonic() + CUT_AFTER_LAST_KEY_S)
    ctx["driver"] = None
    os.remove(filler)
    driver = start_again(h, ctx)
    settle_offline(h, driver)
    given = online + before + full
    kept = kept_on_device(h, driver, attempt_id, given)
    front.come_up()
    reopen(h, driver)
    tally = count(h, ctx, driver, attempt_id, "offline, disk full, host and web processes cut", given, kept=kept)
    check(all(g in kept or g in tally["sent"] for g in online + before),
          f"answers kept before the disk filled were lost: {tally['lost']}")
    lost_full = [g for g in tally["lost"] if g in full]
    check(not lost_full or status == "notKept", f"answers lost that the player called kept: {lost_full}")
    # The room the test took when it opened is given up for the copy: nothing typed is lost.
    check(not tally["lost"], f"answers given on the full disk were lost: {lost_full}")


CASES = {
    "lab_power_cut_online": case_lab_power_cut_online,
    "lab_power_cut_offline": case_lab_power_cut_offline,
    "lab_restart_during_outage": case_lab_restart_during_outage,
    "lab_full_disk_offline": case_lab_full_disk_offline,
}
