"""The file road on the real-mode executable: uploads, storage images, saving and printing.

Bridge-level cases call the host's file commands from the page the way the client does and check
what arrived on the other side: the demo server's storage (through its inspection port, which the
app cannot reach), the test build's save and print directories. Screen cases drive the same road
through the screens that use it; add one by writing a function of ctx and naming it in CASES (and
in CMakeLists.txt). See e2e/desktop/README.md.
"""

import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time
import urllib.request

from make_workbook import ROWS as WORKBOOK_ROWS
from run_desktop_e2e import CaseFailed, Driver, check, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
# Chunks of whole base64 groups, at most the host's 4 MiB each.
CHUNK_BYTES = 3 * 1024 * 1024
XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"


class Storage:
    """The demo server's storage, seen through its inspection paths on the plain loopback port."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}/test-inspection/storage"

    def _call(self, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method="GET" if body is None else "POST")
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.load(response)

    def grant(self, folder, content_type, length):
        """An upload grant as the service's grant operations hand them out."""
        return self._call("/grants", {"folder": folder, "contentType": content_type, "contentLength": length})

    def put(self, key, content_type, data):
        """Stores a file directly and answers a signed address to read it."""
        body = {"key": key, "contentType": content_type, "dataBase64": base64.b64encode(data).decode()}
        return self._call("/files", body)

    def files(self):
        return self._call("")["files"]

    def holds(self, data):
        digest = hashlib.sha256(data).hexdigest()
        return [f for f in self.files() if f["sha256"] == digest and f["size"] == len(data)]


def spooled(env):
    """What the host still spools: it must be nothing once an upload ended, however it ended."""
    spool = os.path.join(env["XDG_DATA_HOME"], "app.veridex.desktop", "uploads")
    try:
        return sorted(os.listdir(spool))
    except FileNotFoundError:
        return []


UPLOAD_SCRIPT = """
const [begin, text, chunkChars, done] = arguments;
const host = window.veridexHost;
const progress = [];
const stop = host.listen('upload_progress', (p) => progress.push(p));
(async () => {
  const { uploadId } = await host.invoke('upload_begin', begin);
  let offset = 0;
  for (let at = 0; at < text.length; at += chunkChars) {
    // The bytes travel as an ArrayBuffer, as the client sends them.
    const bytes = Uint8Array.from(atob(text.slice(at, at + chunkChars)), (c) => c.charCodeAt(0));
    await host.invoke('upload_chunk', { uploadId, offset, bytes: bytes.buffer });
    offset += bytes.length;
  }
  const answer = await host.invoke('upload_finish', { uploadId });
  return { answer, progress: progress.filter((p) => p.uploadId === uploadId) };
})().then((value) => { stop(); done({ ok: value }); }, (error) => { stop(); done({ error: String(error) }); });
"""


def upload(driver, target, data):
    """Sends data to an upload target through the file commands, as the client does."""
    begin = {"url": target["url"], "method": target["method"], "headers": target["headers"], "length": len(data)}
    text = base64.b64encode(data).decode()
    return driver.execute_async(UPLOAD_SCRIPT, begin, text, CHUNK_BYTES // 3 * 4)


def openpyxl_python():
    """An interpreter that has openpyxl: this one, or Debian's (python3-openpyxl)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and subprocess.run([candidate, "-c", "import openpyxl"], capture_output=True).returncode == 0:
            return candidate
    raise CaseFailed("openpyxl is missing (Debian package python3-openpyxl)")


def workbook(home):
    path = os.path.join(home, "questions.xlsx")
    made = subprocess.run([openpyxl_python(), os.path.join(HERE, "make_workbook.py"), path],
                          capture_output=True, timeout=60)
    check(made.returncode == 0, "the workbook was not written: " + made.stderr.decode(errors="replace"))
    with open(path, "rb") as f:
        return f.read()


def bom_csv(rows):
    """A UTF-8 CSV with a byte-order mark, Devanagari in it, larger than one chunk."""
    lines = ["roll,name,class,marks"]
    for i in range(rows):
        lines.append(f"{i + 1},आरव जोशी {i},XI-A,{i % 21}")
    return "\ufeff".encode() + ("\r\n".join(lines) + "\r\n").encode()


def start_app(ctx):
    driver = ctx["driver"] = Driver(ctx["binary"], ctx["env"])
    driver.wait_for_page()
    return driver


def case_uploads_arrive_byte_exact(ctx):
    """A real .xlsx and a BOM CSV of two chunks reach storage byte for byte; refusals send nothing."""
    driver = start_app(ctx)
    storage = Storage(ctx["demo_port"])
    files = (("xlsx", workbook(ctx["home"]), XLSX), ("csv", bom_csv(150_000), "text/csv"))
    check(len(files[1][1]) > 4 * 1024 * 1024, "the CSV should span two chunks")
    for name, data, content_type in files:
        grant = storage.grant(f"imports/{name}", content_type, len(data))
        sent = upload(driver, grant["upload"], data)
        check(sent.get("ok", {}).get("answer") == {"status": 200}, f"the {name} upload failed: {sent}")
        progress = sent["ok"]["progress"]
        check(progress and progress[-1]["sent"] == len(data) == progress[-1]["total"],
              f"the {name} upload reported no full progress: {progress}")
        check(storage.holds(data), f"the {name} file did not arrive byte for byte: {storage.files()}")
        check(spooled(ctx["env"]) == [], f"a spool file outlived the {name} upload: {spooled(ctx['env'])}")

    # Refusals: a look-alike origin, a token header, a length the bytes do not match.
    before = len(storage.files())
    grant = storage.grant("imports/refused", "text/csv", 3)["upload"]
    service = f"https://localhost:{ctx['service_port']}"
    for target, data, expected in (
        ({**grant, "url": grant["url"].replace(service, "https://localhost.evil.example")}, b"a,b",
         "upload: origin not allowed"),
        ({**grant, "headers": {**grant["headers"], "Authorization": "Bearer x"}}, b"a,b",
         "upload: header not allowed: Authorization"),
    ):
        answer = upload(driver, target, data)
        check(answer.get("error") == expected, f"expected {expected!r}: {answer}")
    short = driver.execute_async(
        "const done = arguments[arguments.length - 1]; const h = window.veridexHost;"
        "h.invoke('upload_begin', arguments[0]).then(({ uploadId }) =>"
        " h.invoke('upload_chunk', { uploadId, offset: 0, bytes: new Uint8Array([97]).buffer })"
        " .then(() => h.invoke('upload_finish', { uploadId })))"
        ".then((v) => done({ ok: v }), (e) => done({ error: String(e) }));",
        {"url": grant["url"], "method": "PUT", "headers": grant["headers"], "length": 3},
    )
    check(short.get("error") == "upload: incomplete", f"a short upload was not refused: {short}")
    check(len(storage.files()) == before, "a refused upload stored something")
    check(spooled(ctx["env"]) == [], f"a refused upload left a spool file: {spooled(ctx['env'])}")


# The page on its way out asks for uploads from its own pagehide and visibilitychange handlers,
# then reloads. It notes what each handler heard where the next page can read it.
BEGIN_WHILE_LEAVING = """
const [begin] = arguments;
const note = (name, text) => localStorage.setItem('vx-e2e-leaving-' + name, text);
for (const name of ['pagehide', 'visibilitychange']) {
  localStorage.removeItem('vx-e2e-leaving-' + name);
  window.addEventListener(name, () => {
    note(name, 'asked');
    window.veridexHost.invoke('upload_begin', begin).then(
      ({ uploadId }) => note(name, 'begun ' + uploadId), (error) => note(name, String(error)));
  });
}
window.__vxLeaving = true;
setTimeout(() => location.reload(), 0);
"""

# Both uploads are begun before either sends a byte: each needs a slot of its own.
TWO_AT_ONCE = """
const [first, second, done] = arguments;
const host = window.veridexHost;
const send = async ({ begin, text }, uploadId) => {
  const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  await host.invoke('upload_chunk', { uploadId, offset: 0, bytes: bytes.buffer });
  return host.invoke('upload_finish', { uploadId });
};
Promise.all([host.invoke('upload_begin', first.begin), host.invoke('upload_begin', second.begin)])
  .then(([a, b]) => Promise.all([send(first, a.uploadId), send(second, b.uploadId)]))
  .then((value) => done({ ok: value }), (error) => done({ error: String(error) }));
"""


def case_upload_from_pagehide_holds_nothing(ctx):
    """A page that asks for an upload from its pagehide and visibilitychange handlers and reloads
    leaves no upload behind: the next page begins two uploads at once, both reach storage, and no
    spool file is left."""
    driver = start_app(ctx)
    storage = Storage(ctx["demo_port"])
    leaving = storage.grant("imports/leaving", "text/csv", 3)["upload"]
    # The old page has called the host before, as every page of the app does at once.
    check("ok" in driver.invoke("app_config"), "the bridge did not answer before the reload")
    driver.execute(BEGIN_WHILE_LEAVING, {**leaving, "length": 3})
    wait_until(lambda: driver.read_page(
        "return document.readyState === 'complete' && !window.__vxLeaving"
        " && typeof window.veridexHost === 'object';"), 30, "the reloaded page")
    heard = driver.execute(
        "return Object.fromEntries(['pagehide', 'visibilitychange'].map("
        "(n) => [n, localStorage.getItem('vx-e2e-leaving-' + n)]));")
    check(heard == {"pagehide": "bridge: page unloading", "visibilitychange": "bridge: page unloading"},
          f"a handler's call left the page: {heard}")

    files = []
    for name in ("first", "second"):
        data = f"{name},1\r\n".encode()
        grant = storage.grant(f"imports/{name}", "text/csv", len(data))["upload"]
        files.append((data, {"begin": {**grant, "length": len(data)}, "text": base64.b64encode(data).decode()}))
    sent = driver.execute_async(TWO_AT_ONCE, files[0][1], files[1][1])
    check(sent.get("ok") == [{"status": 200}, {"status": 200}], f"the new page could not upload twice at once: {sent}")
    for data, _ in files:
        check(storage.holds(data), f"{data!r} did not arrive: {storage.files()}")
    check(spooled(ctx["env"]) == [], f"a spool file was left: {spooled(ctx['env'])}")


def png(width, height):
    """A real PNG of the given size (one colour), written without an imaging library."""
    import struct
    import zlib

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + b"\xd4\x6a\x1a" * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


# As the client's image loader does: the host's bytes become a blob: URL the page shows.
SHOW_IMAGE = """
const [url, done] = arguments;
window.veridexHost.invoke('media_fetch', { url }).then(({ contentType, bodyBase64 }) => {
  const bytes = Uint8Array.from(atob(bodyBase64), (c) => c.charCodeAt(0));
  const img = new Image();
  img.onload = () => done({ ok: { type: contentType, width: img.naturalWidth, height: img.naturalHeight } });
  img.onerror = () => done({ error: 'the image did not load' });
  img.src = URL.createObjectURL(new Blob([bytes], { type: contentType }));
}, (error) => done({ error: String(error) }));
"""


def case_storage_image_shows(ctx):
    """A storage PNG arrives through media_fetch and shows; a non-image and another origin do not."""
    driver = start_app(ctx)
    storage = Storage(ctx["demo_port"])
    logo = storage.put("profile/sch_demo/logo.png", "image/png", png(48, 32))
    shown = driver.execute_async(SHOW_IMAGE, logo["url"])
    check(shown == {"ok": {"type": "image/png", "width": 48, "height": 32}}, f"the logo did not show: {shown}")

    page = storage.put("profile/sch_demo/page.png", "image/png", b"<html><script>alert(1)</script>")
    refused = driver.execute_async(SHOW_IMAGE, page["url"])
    check(refused == {"error": "media: not an image"}, f"a page passed as an image: {refused}")
    elsewhere = driver.execute_async(SHOW_IMAGE, "https://example.com/logo.png")
    check(elsewhere == {"error": "media: origin not allowed"}, f"another origin was asked: {elsewhere}")


def case_save_and_print(ctx):
    """save_file writes the text byte for byte (a bad name writes nothing); window.print() makes a PDF."""
    driver = start_app(ctx)
    text = "\ufeffरोल,नाव,गुण\r\n1,\"Joshi, Aarav\",18\r\n"
    answer = driver.invoke("save_file", {"suggestedName": "class marks XI-A.csv",
                                         "contentType": "text/csv;charset=utf-8", "text": text})
    check(answer == {"ok": {"saved": True, "name": "class_marks_XI-A.csv"}}, f"unexpected save answer: {answer}")
    with open(os.path.join(ctx["save_dir"], "class_marks_XI-A.csv"), "rb") as f:
        check(f.read() == text.encode(), "the saved file is not the text byte for byte")
    for name in ("../../escape.csv", "con.csv"):
        refused = driver.invoke("save_file", {"suggestedName": name, "contentType": "text/csv", "text": "x"})
        check(refused == {"error": "save: invalid name"}, f"{name} was not refused: {refused}")
    check(sorted(os.listdir(ctx["save_dir"])) == ["class_marks_XI-A.csv"], "a refused name wrote a file")
    check(not os.path.exists(os.path.join(ctx["home"], "escape.csv")), "a name left the save directory")

    driver.execute(
        "const p = document.createElement('p'); p.id = 'vx-print-probe';"
        "p.textContent = 'Credential slip: aarav.joshi'; document.body.appendChild(p); window.print();"
    )
    pdf = os.path.join(ctx["print_dir"], "print-1.pdf")
    wait_until(lambda: os.path.exists(pdf), 30, "window.print() to write a PDF")
    with open(pdf, "rb") as f:
        data = f.read()
    check(data.startswith(b"%PDF-") and b"%%EOF" in data[-64:], f"not a whole PDF ({len(data)} bytes)")


def case_logo_shows_in_frame(ctx):
    """The school logo, stored as a PNG, shows in the signed-in frame through the app's image loader
    (media_fetch, then a blob: URL)."""
    storage = Storage(ctx["demo_port"])
    address = storage.put("profile/sch_demo/logo.png", "image/png", png(64, 64))
    with urllib.request.urlopen(urllib.request.Request(
        f"http://127.0.0.1:{ctx['demo_port']}/test-inspection/storage/school-logo",
        data=json.dumps({"key": "profile/sch_demo/logo.png"}).encode(), method="POST"), timeout=10):
        pass
    driver = ctx["sign_in"](ctx)
    logo = wait_until(lambda: driver.execute(
        "const img = [...document.querySelectorAll('img')].find((i) => i.src.startsWith('blob:')"
        " && i.complete && i.naturalWidth > 0); return img ? { alt: img.alt, width: img.naturalWidth } : null;"),
        30, "the school logo to show")
    check(logo["width"] == 64 and "logo" in logo["alt"], f"the logo is not the stored image: {logo}")
    check(address["url"] not in driver.execute("return document.documentElement.outerHTML;"),
          "the storage address reached the page's markup")


def element(driver, css):
    answer = driver._call("POST", f"/session/{driver.session}/element", {"using": "css selector", "value": css})
    return next(iter(answer["value"].values()))


def click(driver, css):
    driver._call("POST", f"/session/{driver.session}/element/{element(driver, css)}/click", {})


def choose_file(driver, css, path):
    """What choosing a file in the dialog of an <input type=file> does: WebDriver's send-keys of
    its path gives the page a File backed by that file on disk."""
    driver._call("POST", f"/session/{driver.session}/element/{element(driver, css)}/value", {"text": path})


def present(driver, css):
    return driver.execute("return !!document.querySelector(arguments[0]);", css)


def fill(driver, css, text):
    """Sets a React-controlled field as typing or pasting would: through the element's own value
    setter, then an input event."""
    driver.execute(
        "const el = document.querySelector(arguments[0]);"
        "Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, arguments[1]);"
        "el.dispatchEvent(new Event('input', { bubbles: true }));", css, text)


def wait_telling(driver, card, what, ready, timeout_s=30):
    """wait_until, and on failure what the card with test id `card` says."""
    try:
        return wait_until(ready, timeout_s, what)
    except CaseFailed as failure:
        text = driver.execute("const c = document.querySelector(arguments[0]);"
                              " return c ? { text: c.innerText, fields: [...c.querySelectorAll("
                              "'select, textarea, input')].map((f) => [f.dataset.testid, f.value.length,"
                              " f.value.slice(0, 40)]) } : document.body.innerText.slice(0, 800);",
                              f'[data-testid="{card}"]')
        raise CaseFailed(f"{failure}; the import says: {text!r}")


def press(driver, card, test_id, what):
    """Clicks the button once it is enabled."""
    css = f'[data-testid="{test_id}"]'
    wait_telling(driver, card, what, lambda: driver.execute(
        "const b = document.querySelector(arguments[0]); return !!b && !b.disabled;", css))
    click(driver, css)


def case_import_screen_sends_workbook(ctx):
    """A teacher uploads a real .xlsx on the library screen and takes it to a committed import: it
    reaches storage byte for byte through the app's own uploader, the import reads its sheet, the
    matched columns pass the dry run, the row that repeats a bank question is kept apart, every
    row becomes a draft, and a Devanagari one shows as a draft in the question bank."""
    data = workbook(ctx["home"])
    storage = Storage(ctx["demo_port"])
    driver = ctx["sign_in"](ctx)
    wait_until(lambda: present(driver, '[data-testid="nav-library"]'), 20, "the library entry")
    # The entry may sit in a collapsed sidebar group; the route is what matters here.
    driver.execute("document.querySelector('[data-testid=\"nav-library\"]').click();")
    wait_until(lambda: present(driver, '[data-testid="import-file"]'), 20, "the upload form")
    choose_file(driver, '[data-testid="import-file"]', os.path.join(ctx["home"], "questions.xlsx"))
    # The sheet has no rights column; the teacher says the questions are the school's own.
    click(driver, '[data-testid="import-rights"] option[value="school_original"]')
    wait_until(lambda: driver.execute(
        "const b = document.querySelector('[data-testid=\"upload-submit\"]'); return !!b && !b.disabled;"),
        10, "the upload button to be enabled")
    click(driver, '[data-testid="upload-submit"]')
    try:
        wait_until(lambda: present(driver, '[data-testid="import-detail"]'), 30, "the import detail screen")
    except CaseFailed as failure:
        form = driver.execute("const f = document.querySelector('[data-testid=\"upload-import\"]');"
                              " return f ? f.innerText : document.body.innerText.slice(0, 800);")
        raise CaseFailed(f"{failure}; the form says: {form!r}; storage holds {storage.files()}")
    wait_until(lambda: storage.holds(data), 20, "the workbook to arrive at storage byte for byte")
    wait_until(lambda: present(driver, '[data-testid="mapping-Questions"]'), 30,
               "the import to read the workbook's sheet")
    check(spooled(ctx["env"]) == [], f"the upload left a spool file: {spooled(ctx['env'])}")

    def detail(what, ready):
        return wait_telling(driver, "import-detail", what, ready)

    def notice():
        return driver.execute("const n = document.querySelector('[data-testid=\"import-notice\"]');"
                              " return n ? n.textContent : null;")

    press(driver, "import-detail", "save-mapping", "the column matching")
    detail("the column matching to be saved",
           lambda: notice() == "Column matching saved. Run the dry run next.")
    press(driver, "import-detail", "dry-run", "the dry run to be offered")
    rows = detail("the dry run's rows", lambda: driver.execute(
        "const rows = document.querySelectorAll('[data-testid=\"import-rows\"] > li');"
        "return rows.length ? [...rows].map((li) => ({ id: li.dataset.testid.slice('import-row-'.length),"
        " title: li.querySelector('.vx-list-row__title').textContent,"
        " pending: li.querySelector('[data-testid$=\"-decision\"]').textContent.startsWith('\u2691') })) : null;"))
    check([r["title"] for r in rows] == [row[4] for row in WORKBOOK_ROWS],
          f"the dry run shows other rows than the workbook's: {rows}")
    waiting = [r for r in rows if r["pending"]]
    check([r["title"] for r in waiting] == [WORKBOOK_ROWS[-1][4]],
          f"the rows asking for a choice are not the repeat of the bank question: {waiting}")
    for row in waiting:
        click(driver, f'[data-testid="resolve-{row["id"]}-distinct"]')
        detail("the row to be kept as a separate question", lambda: driver.execute(
            "const c = document.querySelector(arguments[0]); return !!c && c.textContent === arguments[1];",
            f'[data-testid="import-row-{row["id"]}-decision"]', "Keep as a separate question"))
    detail("no row to wait for a choice", lambda: not present(driver, '[data-testid="import-pending"]'))
    press(driver, "import-detail", "commit-import", "the commit to be offered")
    created = len(WORKBOOK_ROWS)
    detail("the commit report", lambda: notice() == (
        f"{created} drafts created, 0 new versions, 0 rows skipped. They wait for the usual review."))

    # One of the new drafts, found in the bank by its Devanagari stem.
    stem = WORKBOOK_ROWS[2][4]
    open_entry(driver, "questions")
    wait_until(lambda: present(driver, '[data-testid="question-search"]'), 30, "the question bank")
    fill(driver, '[data-testid="question-search"]', stem)
    found = wait_until(lambda: driver.execute(
        "const rows = [...document.querySelectorAll('[data-testid=\"question-bank\"] li')];"
        "const row = rows.find((li) => li.querySelector('.vx-list-row__title')?.textContent === arguments[0]);"
        "return row ? [...row.querySelectorAll('.vx-chip')].map((c) => c.textContent) : null;", stem),
        30, "the imported draft in the question bank")
    check(found == ["Draft"], f"the imported question is not a draft: {found}")


def open_entry(driver, route):
    """Opens a sidebar entry; it may sit in a collapsed group, and the route is what matters."""
    css = f'[data-testid="nav-{route}"]'
    wait_until(lambda: present(driver, css), 20, f"the {route} entry")
    driver.execute("document.querySelector(arguments[0]).click();", css)


def case_profile_screen_uploads_logo(ctx):
    """The admin chooses a PNG on the school profile screen: it reaches storage byte for byte
    through the app's uploader, and the new logo shows on the screen through media_fetch."""
    data = png(96, 80)
    path = os.path.join(ctx["home"], "school-logo.png")
    with open(path, "wb") as f:
        f.write(data)
    storage = Storage(ctx["demo_port"])
    driver = ctx["sign_in"](ctx)
    open_entry(driver, "schoolProfile")
    wait_until(lambda: present(driver, '[data-testid="profile-logo-file"]'), 20, "the logo card")
    choose_file(driver, '[data-testid="profile-logo-file"]', path)
    try:
        wait_until(lambda: present(driver, '[data-testid="profile-saved"]'), 30, "the logo to be saved")
    except CaseFailed as failure:
        card = driver.execute("return document.querySelector('[data-testid=\"school-profile\"]').innerText;")
        raise CaseFailed(f"{failure}; the screen says: {card!r}; storage holds {storage.files()}")
    check(storage.holds(data), f"the logo did not arrive byte for byte: {storage.files()}")
    shown = wait_until(lambda: driver.execute(
        "const img = document.querySelector('[data-testid=\"profile-logo\"] img');"
        "return img && img.src.startsWith('blob:') && img.complete && img.naturalWidth > 0"
        " ? { width: img.naturalWidth, height: img.naturalHeight } : null;"), 30, "the new logo to show")
    check(shown == {"width": 96, "height": 80}, f"the screen shows another image: {shown}")
    check(spooled(ctx["env"]) == [], f"the upload left a spool file: {spooled(ctx['env'])}")


def class_marks_csv(rows):
    """Rows as client/core/reports/classMarksCsv.ts writes them: a cell quoted only when it holds a
    comma, a quote or a line break (quotes doubled), each row ended by CRLF, UTF-8 without a
    byte-order mark. The rows here hold no text a spreadsheet would run as a formula."""
    def cell(text):
        if any(c in text for c in ',"\r\n'):
            return '"' + text.replace('"', '""') + '"'
        return text

    return "".join(",".join(map(cell, row)) + "\r\n" for row in rows).encode("utf-8")


def case_class_marks_saved(ctx):
    """The teacher downloads a class test's marks: the CSV lands through save_file under its own
    name, byte for byte in the app's CSV form (cells quoted where needed, CRLF, UTF-8 without a
    byte-order mark), with the rows the screen shows."""
    import csv
    import io

    driver = ctx["sign_in"](ctx)
    open_entry(driver, "tests")
    assignment = wait_until(lambda: driver.execute(
        "const b = document.querySelector('[data-testid^=\"open-marks-\"]');"
        "return b ? b.dataset.testid.slice('open-marks-'.length) : null;"), 30, "a class test with marks")
    click(driver, f'[data-testid="open-marks-{assignment}"]')
    names = wait_until(lambda: driver.execute(
        "const rows = document.querySelectorAll('[data-testid=\"report-rows\"] .vx-list-row__title');"
        "return rows.length ? [...rows].map((r) => r.textContent) : null;"), 30, "the class marks rows")
    click(driver, '[data-testid="report-export"]')
    name = f"class-marks-{assignment}.csv"
    saved = os.path.join(ctx["save_dir"], name)
    wait_until(lambda: os.path.exists(saved), 30, "the saved class marks")
    notice = wait_until(lambda: driver.execute(
        "const s = document.querySelector('[data-testid=\"class-marks\"] [role=\"status\"]');"
        "return s ? s.textContent : null;"), 15, "the saved notice")
    check(name in notice, f"the notice names another file: {notice!r}")
    with open(saved, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
        rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    except (UnicodeDecodeError, csv.Error) as error:
        raise CaseFailed(f"the saved file is not UTF-8 CSV: {error}; it begins {raw[:80]!r}")
    # The writer's own form, byte for byte: a lost CR, a byte-order mark, another encoding or a
    # cut tail changes the bytes even where a CSV reader would not notice.
    written = class_marks_csv(rows)
    if raw != written:
        at = next((i for i, (a, b) in enumerate(zip(raw, written)) if a != b), min(len(raw), len(written)))
        raise CaseFailed(f"the saved file is not what the app writes ({len(raw)} bytes, expected "
                         f"{len(written)}), first difference at byte {at}: "
                         f"{raw[max(0, at - 20):at + 20]!r} against {written[max(0, at - 20):at + 20]!r}")
    check(rows[0] == ["assignment_id", assignment], f"the file is another test's: {rows[:2]}")
    header = rows.index(["student", "status", "awarded", "assessed_max", "pending_max"])
    check([r[0] for r in rows[header + 1:] if r] == names, f"the rows differ from the screen: {rows} {names}")
    check(os.listdir(ctx["save_dir"]) == [name], f"more was saved: {os.listdir(ctx['save_dir'])}")


ROSTER_ROWS = ["41, Kiran Pawar, 2010-02-11", "42, ऋतुजा माने, 2009-11-30"]


def case_credential_slips_print(ctx):
    """The admin imports two students and prints their credential slips: window.print() in the
    test build writes a whole PDF, under the neutral title the slips set."""
    driver = ctx["sign_in"](ctx)
    open_entry(driver, "roster")
    wait_until(lambda: present(driver, '[data-testid="import-rows"]'), 30, "the roster import")
    # The office pastes once the screen has settled: the class list has loaded.
    wait_until(lambda: present(driver, '[data-testid="roster-list"]'), 30, "the class list")
    # Pasted, as the screen asks for; the card says what it read.
    fill(driver, '[data-testid="import-rows"]', "\n".join(ROSTER_ROWS))
    wait_telling(driver, "roster-import", "the pasted rows to be read",
                 lambda: present(driver, '[data-testid="import-read"]'), 10)

    press(driver, "roster-import", "import-stage", "the rows to be taken")
    press(driver, "roster-import", "import-check", "the check to be offered")
    press(driver, "roster-import", "import-commit", "the rows to pass the check")
    press(driver, "roster-import", "roster-commit-confirm-confirm", "the commit confirmation")
    press(driver, "roster-import", "import-slips", "the accounts to be created")
    press(driver, "roster-import", "roster-slips-confirm-confirm", "the slips confirmation")
    wait_until(lambda: present(driver, '[data-testid="credential-slips"]'), 30, "the credential slips")
    driver.execute("window.__vxTitles = []; window.addEventListener('beforeprint',"
                   " () => window.__vxTitles.push(document.title));")
    click(driver, '[data-testid="slips-print"]')
    pdf = os.path.join(ctx["print_dir"], "print-1.pdf")
    wait_until(lambda: os.path.exists(pdf), 30, "the slips to print to a PDF")
    with open(pdf, "rb") as f:
        data = f.read()
    check(data.startswith(b"%PDF-") and b"%%EOF" in data[-64:] and b"/Type /Page" in data,
          f"not a whole PDF ({len(data)} bytes)")
    titles = driver.execute("return window.__vxTitles;")
    check(titles == ["Credential slips"], f"the print ran under another title: {titles}")


def bom_csv_questions(home):
    """A question file as a spreadsheet program saves CSV: a byte-order mark, then UTF-8 with
    Devanagari in it."""
    lines = [
        "type,stem,option_a,option_b,option_c,option_d,answer,marks,chapter",
        'mcq,"HTML मध्ये परिच्छेद कोणत्या टॅगने सुरू होतो?",<p>,<br>,<hr>,<h1>,a,1,html',
        'mcq,"Which SQL clause filters rows?",ORDER BY,WHERE,GROUP BY,LIMIT,b,1,sql',
    ]
    data = "\ufeff".encode() + ("\r\n".join(lines) + "\r\n").encode()
    path = os.path.join(home, "questions.csv")
    with open(path, "wb") as f:
        f.write(data)
    return path, data


def case_import_screen_sends_bom_csv(ctx):
    """A teacher uploads a UTF-8 CSV with a byte-order mark on the library screen: storage gets
    the text after the mark byte for byte (the import drops the mark), Devanagari intact."""
    path, data = bom_csv_questions(ctx["home"])
    storage = Storage(ctx["demo_port"])
    driver = ctx["sign_in"](ctx)
    open_entry(driver, "library")
    wait_until(lambda: present(driver, '[data-testid="import-file"]'), 20, "the upload form")
    choose_file(driver, '[data-testid="import-file"]', path)
    wait_until(lambda: driver.execute(
        "const b = document.querySelector('[data-testid=\"upload-submit\"]'); return !!b && !b.disabled;"),
        10, "the upload button to be enabled")
    click(driver, '[data-testid="upload-submit"]')
    wait_until(lambda: present(driver, '[data-testid="import-detail"]'), 30, "the import detail screen")
    wait_until(lambda: storage.holds(data[3:]), 20, "the CSV to arrive at storage byte for byte")
    check(not storage.holds(data), "the byte-order mark was sent")
    check(spooled(ctx["env"]) == [], f"the upload left a spool file: {spooled(ctx['env'])}")


def mp4_bytes():
    """A small MP4-shaped file: what matters here is that its bytes arrive as they are."""
    import struct
    ftyp = struct.pack(">I", 24) + b"ftypisom" + struct.pack(">I", 0x200) + b"isomiso2"
    payload = bytes((i * 131 + 7) & 0xFF for i in range(300_000))
    return ftyp + struct.pack(">I", 8 + len(payload)) + b"mdat" + payload


def case_gallery_screen_uploads_video(ctx):
    """The teacher adds an uploaded video with a thumbnail in the gallery: both files reach storage
    byte for byte through the uploader, the draft is saved, and its card shows the thumbnail
    through media_fetch."""
    video, thumb = mp4_bytes(), png(64, 36)
    video_path, thumb_path = os.path.join(ctx["home"], "lesson.mp4"), os.path.join(ctx["home"], "lesson.png")
    for path, data in ((video_path, video), (thumb_path, thumb)):
        with open(path, "wb") as f:
            f.write(data)
    storage = Storage(ctx["demo_port"])
    driver = ctx["sign_in"](ctx)
    open_entry(driver, "gallery")
    wait_until(lambda: present(driver, '[data-testid="gallery-add"]'), 30, "the gallery")
    click(driver, '[data-testid="gallery-add"]')
    wait_until(lambda: present(driver, '[data-testid="gallery-source-upload"]'), 20, "the editor")
    click(driver, '[data-testid="gallery-source-upload"]')
    wait_until(lambda: present(driver, '[data-testid="gallery-file"]'), 20, "the video file input")
    choose_file(driver, '[data-testid="gallery-file"]', video_path)
    choose_file(driver, '[data-testid="gallery-thumb"]', thumb_path)
    title = element(driver, '[data-testid="gallery-title"]')
    driver._call("POST", f"/session/{driver.session}/element/{title}/value", {"text": "HTML forms in five minutes"})
    wait_until(lambda: driver.execute(
        "const b = document.querySelector('[data-testid=\"gallery-save\"]'); return !!b && !b.disabled;"),
        10, "the save button to be enabled")
    click(driver, '[data-testid="gallery-save"]')
    try:
        wait_until(lambda: present(driver, '[data-testid="gallery-drafts"]'), 60, "the saved draft")
    except CaseFailed as failure:
        text = driver.execute("return document.querySelector('[data-testid=\"gallery\"]').innerText;")
        raise CaseFailed(f"{failure}; the gallery says: {text!r}; storage holds {storage.files()}")
    check(storage.holds(video), f"the video did not arrive byte for byte: {storage.files()}")
    check(storage.holds(thumb), f"the thumbnail did not arrive byte for byte: {storage.files()}")
    wait_until(lambda: driver.execute(
        "const img = document.querySelector('[data-testid=\"gallery-drafts\"] img');"
        "return !!img && img.src.startsWith('blob:') && img.complete && img.naturalWidth === 64;"),
        30, "the thumbnail to show")
    check(spooled(ctx["env"]) == [], f"an upload left a spool file: {spooled(ctx['env'])}")


# Asked of the page every 100 ms while a large upload runs: a page whose window stalls answers late.
PAGE_PROBE = """
const done = arguments[arguments.length - 1];
const asked = performance.now();
window.veridexHost.invoke('app_config').then(() => done(performance.now() - asked), (e) => done(String(e)));
"""


def case_gallery_screen_uploads_large_video(ctx):
    """The teacher adds a 100 MiB video through the gallery's upload screen: it reaches storage
    byte for byte (SHA-256) through the uploader and the host's byte road, while the page keeps
    answering the bridge the whole time."""
    size = 100 * 1024 * 1024
    video_path, thumb_path = os.path.join(ctx["home"], "lesson.mp4"), os.path.join(ctx["home"], "lesson.png")
    digest = hashlib.sha256()
    with open(video_path, "wb") as f:
        head = mp4_bytes()[:32]
        f.write(head)
        digest.update(head)
        left = size - len(head)
        while left > 0:
            block = os.urandom(min(left, 1 << 20))
            f.write(block)
            digest.update(block)
            left -= len(block)
    thumb = png(64, 36)
    with open(thumb_path, "wb") as f:
        f.write(thumb)
    storage = Storage(ctx["demo_port"])
    driver = ctx["sign_in"](ctx)
    open_entry(driver, "gallery")
    wait_until(lambda: present(driver, '[data-testid="gallery-add"]'), 30, "the gallery")
    click(driver, '[data-testid="gallery-add"]')
    wait_until(lambda: present(driver, '[data-testid="gallery-source-upload"]'), 20, "the editor")
    click(driver, '[data-testid="gallery-source-upload"]')
    wait_until(lambda: present(driver, '[data-testid="gallery-file"]'), 20, "the video file input")
    choose_file(driver, '[data-testid="gallery-file"]', video_path)
    choose_file(driver, '[data-testid="gallery-thumb"]', thumb_path)
    title = element(driver, '[data-testid="gallery-title"]')
    driver._call("POST", f"/session/{driver.session}/element/{title}/value", {"text": "A whole lesson"})
    wait_until(lambda: driver.execute(
        "const b = document.querySelector('[data-testid=\"gallery-save\"]'); return !!b && !b.disabled;"),
        10, "the save button to be enabled")
    click(driver, '[data-testid="gallery-save"]')

    def arrived():
        return [f for f in storage.files() if f["sha256"] == digest.hexdigest() and f["size"] == size]

    answers, longest = 0, 0.0
    deadline = time.monotonic() + 90
    while not arrived():
        if time.monotonic() > deadline:
            text = driver.execute("return document.querySelector('[data-testid=\"gallery\"]').innerText;")
            sizes = [(f["size"], f["sha256"][:12]) for f in storage.files()]
            raise CaseFailed(f"the video did not arrive byte for byte: {sizes}; the gallery says: {text!r}")
        answered = driver.execute_async(PAGE_PROBE)
        check(isinstance(answered, (int, float)), f"the page stopped answering the bridge: {answered!r}")
        answers, longest = answers + 1, max(longest, answered)
        time.sleep(0.1)
    print(f"the page answered {answers} probes during the upload, the slowest in {longest:.0f} ms")

    # The service checks a video before it may be used (the demo takes a second per 4 MiB); the
    # form says so and keeps the upload, and saving again later goes through.
    deadline = time.monotonic() + 90
    while not present(driver, '[data-testid="gallery-drafts"]'):
        if time.monotonic() > deadline:
            text = driver.execute("return document.querySelector('[data-testid=\"gallery\"]').innerText;")
            raise CaseFailed(f"the draft was not saved; the gallery says: {text!r}")
        time.sleep(2)
        if present(driver, '[data-testid="gallery-drafts"]'):
            break
        if driver.execute("const b = document.querySelector('[data-testid=\"gallery-save\"]');"
                          " return !!b && !b.disabled;"):
            click(driver, '[data-testid="gallery-save"]')
    check(storage.holds(thumb), "the thumbnail did not arrive byte for byte")
    check(spooled(ctx["env"]) == [], f"the upload left a spool file: {spooled(ctx['env'])}")


# Who signs in for a case that signs in at all; the others run as the student.
PERSONAS = {
    "file_road_import_screen_sends_workbook": "teacher",
    "file_road_import_screen_sends_bom_csv": "teacher",
    "file_road_profile_screen_uploads_logo": "school_admin",
    "file_road_class_marks_saved": "teacher",
    "file_road_credential_slips_print": "school_admin",
    "file_road_gallery_screen_uploads_video": "teacher",
    "file_road_gallery_screen_uploads_large_video": "teacher",
}

CASES = {
    "file_road_uploads_arrive_byte_exact": case_uploads_arrive_byte_exact,
    "file_road_storage_image_shows": case_storage_image_shows,
    "file_road_save_and_print": case_save_and_print,
    "file_road_logo_shows_in_frame": case_logo_shows_in_frame,
    "file_road_import_screen_sends_workbook": case_import_screen_sends_workbook,
    "file_road_import_screen_sends_bom_csv": case_import_screen_sends_bom_csv,
    "file_road_profile_screen_uploads_logo": case_profile_screen_uploads_logo,
    "file_road_class_marks_saved": case_class_marks_saved,
    "file_road_credential_slips_print": case_credential_slips_print,
    "file_road_gallery_screen_uploads_video": case_gallery_screen_uploads_video,
    "file_road_gallery_screen_uploads_large_video": case_gallery_screen_uploads_large_video,
    "file_road_upload_from_pagehide_holds_nothing": case_upload_from_pagehide_holds_nothing,
}
