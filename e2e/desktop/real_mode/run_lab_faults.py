#!/usr/bin/env python3
"""Runs one lab fault case (lab_faults.py) through the real-mode harness, in a machine of its own.

The case runs in private network, mount and process namespaces (root, as in CI): its own loopback
(so the fixed service and identity ports clash with no other test), its own /tmp with an Xvfb
display, a window manager and a session bus with a keyring, a private copy of the build's test
authority file, and room to mount a small data disk. Whatever the case started ends with it: the
kernel stops every process of the namespace when the case's process exits.

    run_lab_faults.py --binary ... --ca-file ... --service-port ... --demo-server ... \\
        --info-label ... --case lab_power_cut_online
"""

import fcntl
import os
import shutil
import socket
import struct
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

INNER = "VX_LAB_NAMESPACE"
DISPLAY = ":7"


def option(name):
    return sys.argv[sys.argv.index(name) + 1]


def enter_namespaces():
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print("lab fault cases need root and unshare (util-linux): they run in namespaces of their own",
              file=sys.stderr)
        return 1
    # The private authority file is bound over this one, which must exist to be bound over.
    ca_file = option("--ca-file")
    os.makedirs(os.path.dirname(ca_file), exist_ok=True)
    open(ca_file, "a").close()
    env = dict(os.environ, **{INNER: "1"})
    command = ["unshare", "--net", "--mount", "--pid", "--fork", "--mount-proc", "--kill-child",
               "--propagation", "private", "--", sys.executable, os.path.abspath(__file__), *sys.argv[1:]]
    return subprocess.call(command, env=env)


def run(*command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=15, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: {done.stdout.decode(errors='replace')}")


def loopback_up():
    """As `ip link set lo up`, without needing iproute2."""
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sH22x", b"lo", 0)
        flags = struct.unpack("16sH22x", fcntl.ioctl(s, siocgifflags, request))[1]
        fcntl.ioctl(s, siocsifflags, struct.pack("16sH22x", b"lo", flags | iff_up))


def machine_of_our_own():
    """Loopback, /tmp, the authority file, a display and a session bus with a keyring."""
    loopback_up()
    # A checkout under /tmp (as a CI clone may be) must stay reachable below the private /tmp.
    kept = sorted({"/tmp/" + os.path.relpath(path, "/tmp").split(os.sep)[0]
                   for path in (os.path.realpath(__file__), os.path.realpath(option("--ca-file")))
                   if os.path.realpath(path).startswith("/tmp/")})
    held = []
    for index, path in enumerate(kept):
        hold = f"/run/vx-lab-hold-{index}"
        os.makedirs(hold, exist_ok=True)
        run("mount", "--bind", path, hold)
        held.append((hold, path))
    run("mount", "-t", "tmpfs", "-o", "mode=1777", "vx-lab-tmp", "/tmp")
    for hold, path in held:
        os.makedirs(path, exist_ok=True)
        run("mount", "--bind", hold, path)
    ca_copy = "/tmp/test-ca.pem"
    open(ca_copy, "w").close()
    run("mount", "--bind", ca_copy, option("--ca-file"))
    os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
    os.environ.pop("WAYLAND_DISPLAY", None)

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

    import keyring  # noqa: E402 (after sys.path is set)

    home = "/tmp/session"
    os.makedirs(home, mode=0o700)
    session = dict(os.environ, HOME=home)
    keyring.PrivateKeyring(session, home)
    for name in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
        os.environ[name] = session[name]


def main():
    if os.environ.get(INNER) != "1":
        return enter_namespaces()
    try:
        machine_of_our_own()
    except (RuntimeError, OSError, subprocess.SubprocessError) as error:
        print(f"the lab machine did not start: {error}", file=sys.stderr)
        return 1

    import lab_faults  # noqa: E402
    import run_real_mode_e2e as harness  # noqa: E402

    harness.CASES.update(lab_faults.CASES)
    harness.LONG_CASES = harness.LONG_CASES | set(lab_faults.CASES)
    harness.WINDOW_MANAGER_CASES = harness.WINDOW_MANAGER_CASES | set(lab_faults.CASES)
    return harness.main()


if __name__ == "__main__":
    sys.exit(main())
