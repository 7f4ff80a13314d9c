#!/usr/bin/python3
"""Checks the built Debian package: Debian's own checkers pass, the desktop entry declares the
link handler, Depends names the runtime libraries, and the executable unpacked into a throwaway
root starts under the test display to the demo welcome screen with the application's icon on
its window.

Usage: packaging/test_package.py build/veridex_<version>_<arch>.deb
Needs DISPLAY and a session bus (scripts/with-session.sh gives both). Debian's python3 (for gi).
"""

import configparser
import os
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Atspi, GdkPixbuf, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ENTRY = "usr/share/applications/app.veridex.desktop.desktop"
METAINFO = "usr/share/metainfo/app.veridex.desktop.metainfo.xml"
EXECUTABLE = "usr/bin/veridex"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
WINDOW_ICON_SIZES = {16, 32, 48, 64, 128, 256}
RUNTIME_PACKAGES = ("libwebkit2gtk-4.1-0", "libsecret-1-0", "libcurl4")
MAX_EXECUTABLE_BYTES = 4 * 1024 * 1024
WELCOME_HEADING = "Welcome to Veridex"
DEMO_PERSONAS = {"Student", "Teacher", "School admin"}
START_DEADLINE_S = 60


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **options)


def desktop_entry(root):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(os.path.join(root, ENTRY), encoding="utf-8")
    check(parser.has_section("Desktop Entry"), f"{ENTRY} has no [Desktop Entry] group")
    return parser["Desktop Entry"]


def case_lintian(deb, _root):
    result = run("lintian", "--fail-on", "error,warning", "--info", deb)
    tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "X:")]
    summary = "; ".join(tags) or "no tags"
    check(result.returncode == 0, f"lintian: {summary}\n{result.stderr.strip()}")
    return summary


def case_desktop_entry_valid(_deb, root):
    result = run("desktop-file-validate", os.path.join(root, ENTRY))
    check(result.returncode == 0 and "error:" not in result.stdout, result.stdout + result.stderr)


def case_metainfo_valid(_deb, root):
    result = run("appstreamcli", "validate", "--no-net", "--pedantic", os.path.join(root, METAINFO))
    check(result.returncode == 0, result.stdout + result.stderr)


def case_entry_declares_link_handler(_deb, root):
    entry = desktop_entry(root)
    types = entry.get("MimeType", "").split(";")
    check("x-scheme-handler/veridex" in types, f"MimeType is {entry.get('MimeType')!r}")
    exec_line = entry.get("Exec", "").split()
    check(exec_line[-1:] == ["%u"], f"Exec {entry.get('Exec')!r} does not take the link (%u)")
    check(exec_line[0] == "/" + EXECUTABLE, f"Exec names {exec_line[0]!r}, not the packaged executable")
    icon = entry.get("Icon")
    missing = [
        size for size in ICON_SIZES
        if not os.path.isfile(os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/{icon}.png"))
    ]
    check(not missing, f"icon {icon!r} missing at sizes {missing}")
    check(os.path.isfile(os.path.join(root, f"usr/share/icons/hicolor/scalable/apps/{icon}.svg")),
          f"icon {icon!r} has no scalable drawing")


def case_depends_names_runtime_libraries(deb, _root):
    depends = run("dpkg-deb", "--field", deb, "Depends").stdout
    names = {alternative.split()[0] for part in depends.split(",") for alternative in part.split("|")
             if alternative.strip()}
    missing = [name for name in RUNTIME_PACKAGES if name not in names]
    check(not missing, f"Depends lacks {missing}: {depends.strip()}")


def case_no_maintainer_scripts(deb, _root):
    # Removing the package must never touch a user's home; with no scripts, it cannot.
    listing = run("sh", "-c", f"dpkg-deb --ctrl-tarfile '{deb}' | tar -t").stdout.split()
    members = sorted(os.path.basename(m) for m in listing if os.path.basename(m))
    check(members == ["control", "md5sums"], f"control archive holds {members}")


def case_executable_size(_deb, root):
    size = os.path.getsize(os.path.join(root, EXECUTABLE))
    check(size < MAX_EXECUTABLE_BYTES, f"the executable is {size} bytes")
    return f"{size} bytes"


def accessible_names(node, depth=0, found=None):
    found = [] if found is None else found
    if node is None or depth > 40:
        return found
    try:
        found.append((node.get_role_name(), node.get_name()))
        children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return found
    for child in children:
        accessible_names(child, depth + 1, found)
    return found


def app_accessibles(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return accessible_names(app)
        except GLib.Error:
            continue
    return []


def top_windows():
    tree = run("xwininfo", "-root", "-children").stdout
    return [line.split()[0] for line in tree.splitlines() if '"Veridex"' in line]


def window_icons(window):
    """The _NET_WM_ICON of a window: {(width, height): [ARGB, ...]}."""
    # A format of our own, or xprop draws the icons as text art.
    out = run("xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", " = $0+\n", "_NET_WM_ICON").stdout
    if "=" not in out:
        return {}
    values = [int(v) for v in out.split("=", 1)[1].replace("\n", " ").split(",") if v.strip()]
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2 : 2 + width * height]
        values = values[2 + width * height :]
    return icons


def committed_icon(size):
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(os.path.join(HERE, f"icons/{size}x{size}/app.veridex.desktop.png"))
    data = pixbuf.get_pixels()
    stride, channels = pixbuf.get_rowstride(), pixbuf.get_n_channels()
    pixels = []
    for y in range(size):
        for x in range(size):
            r, g, b, a = data[y * stride + x * channels : y * stride + x * channels + 4]
            pixels.append((a << 24) | (r << 16) | (g << 8) | b)
    return pixels


def same_opaque_pixels(shown, drawn):
    # Edges are blended differently by each side; the opaque body must match exactly.
    opaque = [(s, d) for s, d in zip(shown, drawn) if d >> 24 == 0xFF]
    return len(opaque) > 0 and all(s & 0xFFFFFFFF == d for s, d in opaque)


def case_unpacked_starts_to_welcome_with_icon(_deb, root):
    check(os.environ.get("DISPLAY"), "no DISPLAY: run inside scripts/with-session.sh")
    home = tempfile.mkdtemp(prefix="vx-pkgtest-home-")
    env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
    env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
               XDG_CACHE_HOME=f"{home}/cache")
    # As the desktop end-to-end tests: some containers cannot start WebKit's sandbox.
    if os.environ.get("VERIDEX_E2E_DISABLE_WEBKIT_SANDBOX") == "1":
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    log = open(os.path.join(home, "app.log"), "w+", encoding="utf-8")
    app = subprocess.Popen([os.path.join(root, EXECUTABLE)], env=env, stdout=log, stderr=log,
                           start_new_session=True)
    try:
        deadline = time.monotonic() + START_DEADLINE_S
        seen = []
        while time.monotonic() < deadline:
            check(app.poll() is None, f"the app exited with {app.returncode}: {tail(log)}")
            seen = app_accessibles(app.pid)
            headings = {name for role, name in seen if role == "heading"}
            buttons = {name for role, name in seen if role == "push button"}
            if WELCOME_HEADING in headings and DEMO_PERSONAS <= buttons:
                break
            time.sleep(0.5)
        else:
            raise Failed(f"no demo welcome screen after {START_DEADLINE_S}s; seen {seen[:20]}")

        windows = top_windows()
        check(windows, "no window named Veridex on the display")
        icons = {}
        for window in windows:
            icons = window_icons(window) or icons
        sizes = {w for (w, h) in icons if w == h}
        check(WINDOW_ICON_SIZES <= sizes, f"window icon sizes {sorted(sizes)}, want {sorted(WINDOW_ICON_SIZES)}")
        check(same_opaque_pixels(icons[(16, 16)], committed_icon(16)),
              "the window's 16 px icon is not the application's icon")
        return f"welcome in demo mode; window icons {sorted(sizes)}"
    finally:
        stop(app)
        log.close()
        subprocess.run(["rm", "-rf", home], check=False)


def tail(log):
    log.flush()
    log.seek(0)
    return log.read()[-1500:]


def stop(process):
    if process.poll() is None:
        for sig, wait_s in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(process.pid, sig)
            except ProcessLookupError:
                break
            try:
                process.wait(timeout=wait_s)
                break
            except subprocess.TimeoutExpired:
                continue
    # Web processes left in the group go too.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


CASES = [
    ("lintian has no errors or warnings", case_lintian),
    ("desktop entry is valid", case_desktop_entry_valid),
    ("store listing is valid", case_metainfo_valid),
    ("desktop entry declares the veridex: link handler and the icons", case_entry_declares_link_handler),
    ("Depends names WebKitGTK, libsecret and libcurl", case_depends_names_runtime_libraries),
    ("no maintainer scripts", case_no_maintainer_scripts),
    ("executable under 4 MB", case_executable_size),
    ("unpacked executable starts to the welcome with its icon", case_unpacked_starts_to_welcome_with_icon),
]


def main():
    if len(sys.argv) != 2 or not os.path.isfile(sys.argv[1]):
        print(__doc__, file=sys.stderr)
        print("0 passed, 1 failed")
        return 1
    deb = os.path.abspath(sys.argv[1])
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="vx-pkgtest-root-") as root:
        unpacked = run("dpkg-deb", "-x", deb, root)
        if unpacked.returncode != 0:
            print(f"FAIL unpack: {unpacked.stderr.strip()}")
            print("0 passed, 1 failed")
            return 1
        Atspi.init()
        for name, case in CASES:
            try:
                note = case(deb, root)
                passed += 1
                print(f"PASS {name}" + (f" ({note})" if note else ""), flush=True)
            except Exception as error:  # noqa: BLE001 - any fault is this case's failure
                failed += 1
                print(f"FAIL {name}: {error}", flush=True)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
