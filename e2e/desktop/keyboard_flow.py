"""The student sits the sample class test by keyboard alone in the real executable.

Every step is a key sent through WebDriver's actions (Tab, Shift+Tab, arrows, Home, End, Space,
Enter, typed text); the page is only read, never clicked. The Tabs from "Next" to the next
question's input and from the navigator to the question's input are counted and printed.

With VERIDEX_E2E_KEYBOARD_REPORT_ONLY=1 the faults are printed instead of failing the case, so the
same flow measures an older build's tab order.
"""

import os

TAB, ENTER, SPACE, SHIFT = "\ue004", "\ue007", "\ue00d", "\ue008"
HOME, END, LEFT, RIGHT, DOWN = "\ue011", "\ue010", "\ue012", "\ue014", "\ue015"
OPEN_TEST = "asg_ct1"
MAX_TABS = 80

# Where the focus is: the question whose input holds it (-1 for none), the navigator, the page.
FOCUS = """
const el = document.activeElement;
const view = el && el.closest('[data-testid^="question-"]:not([data-testid="question-nav"])');
const input = !!el && el.matches('input, textarea, select');
return {
  question: view && input ? Number(view.getAttribute('data-testid').slice('question-'.length)) : -1,
  kind: input ? (el.tagName === 'INPUT' ? el.type : el.tagName.toLowerCase()) : null,
  testId: el ? el.getAttribute('data-testid') : null,
  inNav: !!el && !!el.closest('[data-testid="question-nav"]'),
  next: !!el && el === document.querySelectorAll('[data-testid="exam-actions"] > button')[1],
  body: !el || el === document.body,
};
"""


class Keyboard:
    def __init__(self, driver, check, wait_until):
        self.driver, self.check, self.wait_until = driver, check, wait_until
        self.report_only = os.environ.get("VERIDEX_E2E_KEYBOARD_REPORT_ONLY") == "1"
        self.faults = []

    def keys(self, *values, shift=False):
        steps = [{"type": "keyDown", "value": SHIFT}] if shift else []
        for value in values:
            steps += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        if shift:
            steps.append({"type": "keyUp", "value": SHIFT})
        self.driver._call(
            "POST",
            f"/session/{self.driver.session}/actions",
            {"actions": [{"type": "key", "id": "keyboard", "actions": steps}]},
        )

    def type(self, text):
        self.keys(*text)

    def focus(self):
        return self.driver.execute(FOCUS)

    def shown(self, css, what):
        self.wait_until(
            lambda: self.driver.execute("return !!document.querySelector(arguments[0]);", css), 30, what
        )

    def tabs_until(self, found, what, shift=False):
        """Presses Tab (or Shift+Tab) until found(focus) holds; answers how many it took."""
        for tabs in range(MAX_TABS):
            if found(self.focus()):
                return tabs
            self.keys(TAB, shift=shift)
        self.check(False, f"{MAX_TABS} Tabs did not reach {what}")
        return MAX_TABS

    def tab_to(self, css, what):
        matches = "return !!document.activeElement && document.activeElement.matches(arguments[0]);"
        return self.tabs_until(lambda _f: self.driver.execute(matches, css), what)

    def settled(self):
        """The focus once the move has placed it: off "Next" and the page, or where it stayed."""
        try:
            return self.wait_until(lambda: (lambda f: f if not f["next"] and not f["body"] else None)(self.focus()),
                                   3, "the focus to leave Next")
        except Exception:  # noqa: BLE001 - an older build leaves it there; the caller counts on from it
            return self.focus()

    def lands_on(self, index, what):
        try:
            self.wait_until(lambda: self.focus()["question"] == index or None, 5, "the focus to reach the input")
        except Exception:  # noqa: BLE001 - reported below
            pass
        focus = self.focus()
        self.expect(focus["question"] == index, f"{what} left the focus on {focus}, not question {index + 1}'s input")

    def shift_tabs_into_navigator(self):
        return self.tabs_until(lambda f: f["inNav"], "the question navigator", shift=True)

    def expect(self, condition, message):
        """A keyboard fault: fails the case, or is printed when only reporting."""
        if condition:
            return
        if not self.report_only:
            self.check(False, message)
        self.faults.append(message)
        print(f"keyboard fault: {message}")


def answer(kb, index):
    """Answers the question whose input holds the focus, by keys, and says what it holds now."""
    kind = kb.focus()["kind"]
    view = f'[data-testid="question-{index}"]'
    if kind in ("text", "textarea"):
        kb.type(f"answer {index + 1}")
        read = f"return document.querySelector('{view} input, {view} textarea').value;"
        return kb.wait_until(lambda: kb.driver.execute(read) or None, 10, f"question {index + 1}'s text")
    if kind in ("radio", "checkbox"):
        kb.keys(SPACE)
        read = f"return document.querySelectorAll('{view} input:checked').length;"
        return kb.wait_until(lambda: kb.driver.execute(read) or None, 10, f"question {index + 1}'s choice")
    if kind == "select":
        count = kb.driver.execute(f"return document.querySelectorAll('{view} select').length;")
        for n in range(count):
            if n:
                kb.keys(TAB)
                kb.tabs_until(lambda f: f["kind"] == "select" and f["question"] == index, "the next drop-down")
            kb.keys(DOWN)
        read = f"return [...document.querySelectorAll('{view} select')].filter((s) => s.value !== '').length;"
        chosen = kb.wait_until(lambda: kb.driver.execute(read) or None, 10, f"question {index + 1}'s matches")
        kb.check(chosen == count, f"question {index + 1}: {chosen} of {count} drop-downs chosen by keys")
        return chosen
    kb.check(False, f"question {index + 1} has focus on {kb.focus()}, not an input")
    return None


def tabs_past_navigator(kb, index):
    """Tabs from the navigator's button of the current question to that question's input."""
    kb.driver.execute(f"document.querySelector('[data-testid=\"nav-q-{index + 1}\"]').focus();")
    return kb.tabs_until(lambda f: f["question"] == index, f"question {index + 1}'s input")


def sit_class_test_by_keyboard(driver, check, wait_until):
    kb = Keyboard(driver, check, wait_until)
    driver.wait_for_page()
    kb.shown('[data-testid="demo-persona-student"]', "the welcome screen")
    kb.tab_to('[data-testid="demo-persona-student"]', "the student persona")
    kb.keys(ENTER)
    kb.shown('[data-testid="nav-tests"]', "the student frame")
    kb.tab_to('[data-testid="nav-tests"]', "the tests entry of the sidebar")
    kb.keys(ENTER)
    kb.shown(f'[data-testid="test-{OPEN_TEST}"] button', "the tests list")
    kb.tab_to(f'[data-testid="test-{OPEN_TEST}"] button', "the open class test")
    kb.keys(ENTER)
    kb.shown('[data-testid="test-details"] .vx-button--primary', "the test's details")
    kb.tab_to('[data-testid="test-details"] .vx-button--primary', "the start button")
    kb.keys(ENTER)
    kb.shown('[data-testid="question-0"]', "the first question")
    total = driver.execute("return document.querySelectorAll('[data-testid^=\"nav-q-\"]').length;")
    check(total >= 3, f"the class test has {total} questions")

    opened = None
    try:
        opened = wait_until(lambda: kb.focus()["question"] == 0 or None, 15, "the first input to take the focus")
    except Exception:  # noqa: BLE001 - the fault is reported below, then the Tabs are counted
        pass
    kb.expect(opened, f"the player opened with the focus on {kb.focus()}, not the first input")
    at_open = kb.tabs_until(lambda f: f["question"] == 0, "the first question's input")

    from_next, to_next, answers = [], [], []
    for index in range(total):
        answers.append(answer(kb, index))
        if index == total - 1:
            break
        to_next.append(kb.tabs_until(lambda f: f["next"], "Next"))
        kb.keys(ENTER)
        kb.shown(f'[data-testid="question-{index + 1}"]', f"question {index + 1}")
        focus = kb.settled()
        kb.expect(not focus["body"], f"the focus fell to the page after Next to question {index + 2}")
        from_next.append(kb.tabs_until(lambda f, i=index + 1: f["question"] == i, f"question {index + 2}'s input"))
    print(f"Tabs from opening the player to the first input: {at_open}")
    print(f"Tabs from each input to Next: {', '.join(map(str, to_next))}")
    print(f"Tabs from Next to the next question's input: {', '.join(map(str, from_next))}")
    kb.expect(all(n <= 2 for n in from_next), f"more than 2 Tabs from Next to an input: {from_next}")
    kb.expect(len(set(from_next)) == 1, f"the Tabs from Next change from question to question: {from_next}")

    last_next = driver.execute(
        "return document.querySelectorAll('[data-testid=\"exam-actions\"] > button')[1].disabled;"
    )
    check(last_next, "Next is not disabled on the last question")

    # Back into the navigator, through it by arrows and Enter onto question 2.
    back = kb.shift_tabs_into_navigator()
    print(f"Shift+Tabs from the last input back to the navigator: {back}")
    if not kb.report_only:
        kb.keys(END)
        check(kb.focus()["testId"] == f"nav-q-{total}", f"End did not reach the last question: {kb.focus()}")
        kb.keys(HOME, RIGHT)
        check(kb.focus()["testId"] == "nav-q-2", f"Home and ArrowRight did not reach question 2: {kb.focus()}")
    else:
        kb.tabs_until(lambda f: f["testId"] == "nav-q-2", "question 2 in the navigator")
    kb.keys(ENTER)
    kb.shown('[data-testid="question-1"]', "question 2")
    kb.lands_on(1, "Enter on the navigator")
    # From the navigator's stop of the current question to its input, on question 2 and on the
    # last: the same few Tabs wherever the question stands among the others.
    past_nav = [tabs_past_navigator(kb, 1)]
    kb.shift_tabs_into_navigator()
    if not kb.report_only:
        kb.keys(END)
    else:
        kb.tabs_until(lambda f: f["testId"] == f"nav-q-{total}", "the last question in the navigator")
    kb.keys(ENTER)
    kb.shown(f'[data-testid="question-{total - 1}"]', "the last question")
    kb.lands_on(total - 1, "Enter on the navigator")
    past_nav.append(tabs_past_navigator(kb, total - 1))
    print(f"Tabs from the navigator to the question's input (question 2, question {total}): "
          f"{', '.join(map(str, past_nav))} ({total} questions)")
    kb.expect(max(past_nav) <= 2, f"the navigator is not one stop: {past_nav} Tabs with {total} questions")
    kb.expect(past_nav[0] == past_nav[1], f"the Tabs past the navigator depend on the question: {past_nav}")

    kb.tab_to('[data-testid="submit-exam"]', "Submit")
    kb.keys(ENTER)
    kb.shown('[data-testid="submit-confirm"]', "the submit dialog")
    answered = driver.execute("return document.querySelector('[data-testid=\"finish-answered\"]').textContent;")
    check(answered.startswith(f"{total} of {total}"), f"not every answer counted: {answered!r} ({answers})")
    kb.tab_to('[data-testid="submit-final"]', "the final submit")
    kb.keys(ENTER)
    kb.shown('[data-testid="receipt"]', "the receipt")
    if kb.faults:
        print(f"{len(kb.faults)} keyboard faults seen")
