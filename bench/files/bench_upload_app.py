#!/usr/bin/env python3
"""A file upload through the real executable, beside `curl -T` of the same file, in one run.

Both send the same file to the same loopback storage stand-in (a child process), unthrottled and
reading at a school link's 100 Mbit/s. The app is driven through WebKitWebDriver: the page gets a
File from an <input type=file> as after the file dialog, and sends it the way the client's upload
road does. Prints per run and as medians:
  (a) the host's time beside curl's, and its overhead per MiB (goal: at most 10 ms per MiB);
  (b) the ratio to curl at 100 Mbit/s (goal: at most 1.1);
  (c) the longest gap of a 10 ms page timer during the upload (goal: under 50 ms), and the
      longest round trip of a small bridge command asked every 50 ms meanwhile;
  (d) how much the host process's resident memory grew (goal: under 64 MiB).

    scripts/with-session.sh python3 bench/files/bench_upload_app.py \
        --binary build/bench/bench/files/veridex_bench_uploads

The executable is built with VERIDEX_AUTOMATION=ON (target veridex_bench_uploads); its service,
and so its only storage target, is http://127.0.0.1:PORT (VERIDEX_BENCH_STORAGE_PORT, 48480).
"""

import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "desktop"))
from run_desktop_e2e import Driver, private_environment, wait_until  # noqa: E402

SCHOOL_LINK_BYTES_PER_S = 100_000_000 // 8

# The page's side: the client's upload road, a 10 ms timer and a small command every 50 ms.
UPLOAD_SCRIPT = """
const [url, done] = arguments;
const host = window.veridexHost;
const file = document.getElementById('vx-bench-file').files[0];
const CHUNK = 4 * 1024 * 1024;
const readChunk = (blob) => blob.arrayBuffer();
const sendChunk = (uploadId, offset, bytes) => host.invoke('upload_chunk', { uploadId, offset, bytes });
let last = performance.now(), longestGap = 0, longestPing = 0, running = true;
const timer = setInterval(() => {
  const now = performance.now();
  longestGap = Math.max(longestGap, now - last);
  last = now;
}, 10);
const pings = (async () => {
  while (running) {
    const asked = performance.now();
    await host.invoke('app_config');
    longestPing = Math.max(longestPing, performance.now() - asked);
    await new Promise((r) => setTimeout(r, 50));
  }
})();
(async () => {
  const started = performance.now();
  const { uploadId } = await host.invoke('upload_begin', {
    url, method: 'PUT', headers: { 'Content-Type': 'application/octet-stream' }, length: file.size });
  // As the client does: one chunk travels while the next is read.
  let next = readChunk(file.slice(0, CHUNK));
  for (let offset = 0; offset < file.size; offset += CHUNK) {
    const bytes = await next;
    next = offset + CHUNK < file.size ? readChunk(file.slice(offset + CHUNK, offset + 2 * CHUNK)) : null;
    await sendChunk(uploadId, offset, bytes);
  }
  const { status } = await host.invoke('upload_finish', { uploadId });
  const seconds = (performance.now() - started) / 1000;
  running = false;
  clearInterval(timer);
  await pings;
  return { status, seconds, longestGap, longestPing };
})().then((value) => done({ ok: value }), (error) => { running = false; clearInterval(timer); done({ error: String(error) }); });
"""


# The same timer and command with no upload: what the machine's own load does to them.
IDLE_SCRIPT = """
const [seconds, done] = arguments;
const host = window.veridexHost;
let last = performance.now(), longestGap = 0, longestPing = 0, running = true;
const timer = setInterval(() => {
  const now = performance.now();
  longestGap = Math.max(longestGap, now - last);
  last = now;
}, 10);
(async () => {
  const until = performance.now() + seconds * 1000;
  while (performance.now() < until) {
    const asked = performance.now();
    await host.invoke('app_config');
    longestPing = Math.max(longestPing, performance.now() - asked);
    await new Promise((r) => setTimeout(r, 50));
  }
  clearInterval(timer);
  return { longestGap, longestPing };
})().then(done, (error) => done({ error: String(error) }));
"""


def serve(port):
    """The storage stand-in: reads each request's Content-Length bytes (at the rate its query names,
    if any) and answers 200. Runs in its own process."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    print("ready", flush=True)

    def handle(conn):
        with conn:
            head = b""
            while b"\r\n\r\n" not in head:
                piece = conn.recv(65536)
                if not piece:
                    return
                head += piece
            head, _, body = head.partition(b"\r\n\r\n")
            lines = head.decode("latin-1").split("\r\n")
            length = 0
            for line in lines[1:]:
                name, _, value = line.partition(":")
                if name.strip().lower() == "content-length":
                    length = int(value.strip())
            rate = 0
            target = lines[0].split(" ")[1]
            if "rate=" in target:
                rate = int(target.split("rate=")[1].split("&")[0])
            received = len(body)
            buffer = bytearray(1 << 20)
            started = time.monotonic()
            while received < length:
                if rate:
                    # Never ahead of the link: read only what it would have carried by now.
                    allowed = int((time.monotonic() - started) * rate) + 65536 - received
                    if allowed <= 0:
                        time.sleep(0.002)
                        continue
                    n = conn.recv_into(buffer, min(len(buffer), allowed, length - received))
                else:
                    n = conn.recv_into(buffer, min(len(buffer), length - received))
                if n == 0:
                    return
                received += n
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")

    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def host_pid(driver, binary):
    """The app process WebKitWebDriver started (its child running the binary)."""
    target = os.path.realpath(binary)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{entry}/exe") != target:
                continue
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        if parent == driver.proc.pid:
            return int(entry)
    return None


class Peak:
    """The highest resident size of a process while it runs."""

    def __init__(self, pid):
        self.pid, self.peak, self.running = pid, 0, True
        self.thread = threading.Thread(target=self._sample, daemon=True)
        self.thread.start()

    def _sample(self):
        while self.running:
            self.peak = max(self.peak, rss_kib(self.pid))
            time.sleep(0.01)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.peak


def curl_put(path, url):
    done = subprocess.run(
        ["curl", "-sS", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", "-T", path,
         "-H", "Content-Type: application/octet-stream", "-H", "Expect:", url],
        capture_output=True, text=True, timeout=600)
    code, seconds = done.stdout.split()
    if code != "200":
        raise RuntimeError(f"curl: status {code}: {done.stderr}")
    return float(seconds)


def app_upload(driver, pid, url):
    before = rss_kib(pid)
    peak = Peak(pid)
    answer = driver._call("POST", f"/session/{driver.session}/execute/async",
                          {"script": UPLOAD_SCRIPT, "args": [url]}, timeout_s=600)["value"]
    grew = (peak.stop() - before) / 1024
    if "ok" not in answer or answer["ok"]["status"] != 200:
        raise RuntimeError(f"the app's upload failed: {answer}")
    return answer["ok"], grew


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary")
    parser.add_argument("--port", type=int, default=48480)
    parser.add_argument("--mib", type=int, default=100)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--serve", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.serve:
        serve(options.port)
        return 0
    if not options.binary:
        parser.error("--binary is required")

    home = tempfile.mkdtemp(prefix="vx-bench-uploads-")
    server = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--serve", "--port", str(options.port)],
                              stdout=subprocess.PIPE, start_new_session=True)
    driver = None
    try:
        if server.stdout.readline().strip() != b"ready":
            raise RuntimeError("the storage stand-in did not start")
        path = os.path.join(home, "lesson.mp4")
        with open(path, "wb") as f:
            for _ in range(options.mib):
                f.write(os.urandom(1 << 20))
        base = f"http://127.0.0.1:{options.port}/demo-storage/bench"

        driver = Driver(os.path.abspath(options.binary), private_environment(home))
        driver.wait_for_page()
        driver._call("POST", f"/session/{driver.session}/timeouts", {"script": 600_000})
        driver.execute("const input = document.createElement('input'); input.type = 'file';"
                       "input.id = 'vx-bench-file'; document.body.appendChild(input);")
        element = next(iter(driver._call("POST", f"/session/{driver.session}/element",
                                         {"using": "css selector", "value": "#vx-bench-file"})["value"].values()))
        driver._call("POST", f"/session/{driver.session}/element/{element}/value", {"text": path})
        pid = wait_until(lambda: host_pid(driver, options.binary), 10, "the app's process")

        idle = driver._call("POST", f"/session/{driver.session}/execute/async",
                            {"script": IDLE_SCRIPT, "args": [2]}, timeout_s=60)["value"]
        print(f"no upload, 2 s: timer gap {idle['longestGap']:5.0f} ms, "
              f"command round trip {idle['longestPing']:5.0f} ms", flush=True)
        rows = {"fast": [], "link": []}
        for run in range(options.runs):
            for name, query in (("fast", ""), ("link", f"?rate={SCHOOL_LINK_BYTES_PER_S}")):
                curl = curl_put(path, f"{base}/curl-{run}{query}")
                app, grew = app_upload(driver, pid, f"{base}/app-{run}{query}")
                rows[name].append((curl, app["seconds"], app["longestGap"], app["longestPing"], grew))
                print(f"run {run + 1} {name:>4}: curl {curl:6.3f} s, app {app['seconds']:6.3f} s "
                      f"({app['seconds'] / curl:5.2f} x), timer gap {app['longestGap']:5.0f} ms, "
                      f"command round trip {app['longestPing']:5.0f} ms, host grew {grew:5.1f} MiB", flush=True)

        def med(name, i):
            return statistics.median(row[i] for row in rows[name])

        mib = options.mib
        print(f"\n{mib} MiB through the real executable beside curl -T, median of {options.runs} runs")
        overhead = (med("fast", 1) - med("fast", 0)) * 1000 / mib
        print(f"(a) unthrottled: curl {med('fast', 0):.3f} s, app {med('fast', 1):.3f} s: "
              f"{overhead:.1f} ms per MiB over curl (goal: at most 10)")
        ratio = statistics.median(row[1] / row[0] for row in rows["link"])
        print(f"(b) at 100 Mbit/s: curl {med('link', 0):.3f} s, app {med('link', 1):.3f} s: "
              f"{ratio:.3f} x curl (goal: at most 1.1)")
        gaps = [row[2] for name in rows for row in rows[name]]
        pings = [row[3] for name in rows for row in rows[name]]
        print(f"(c) longest 10 ms timer gap: median {statistics.median(gaps):.0f} ms, worst {max(gaps):.0f} ms "
              f"(goal: under 50; with no upload {idle['longestGap']:.0f} ms); longest command round trip: "
              f"median {statistics.median(pings):.0f} ms, worst {max(pings):.0f} ms")
        grew = max(row[4] for name in rows for row in rows[name])
        print(f"(d) host resident growth: at most {grew:.1f} MiB (goal: under 64)")
        return 0
    finally:
        if driver is not None:
            driver.close()
        server.kill()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
