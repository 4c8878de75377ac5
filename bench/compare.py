#!/usr/bin/env python3
"""Runs the app and a bare web view program side by side and prints one table of medians and ratios.

Both programs load the same pages from a server on 127.0.0.1 (the app's compiled-in service address)
and are run in turn, round after round, so that the load of a shared machine falls on both alike.
Every figure sums all processes of a program: the program itself and the web engine's processes it
started. Run it on a display (make bench uses xvfb-run).

Usage: compare.py --app morvane-chat --bare bare_webkit --app-local app_local_bench --page local.html
"""

import argparse
import http.server
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PORT = 8797
IDLE_SECONDS = 20
OFFLINE_QUIET_FROM = 31  # seconds after the offline page shows: just past its try at 30 s

# The service page every figure but the local ones uses: plain text and a load report.
LOADED_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>service</title></head>
<body><h1>Service</h1><p>A page at rest: nothing runs once it has loaded.</p>
<script>
addEventListener("load", () => {
  const at = Date.now();
  setTimeout(() => fetch("/loaded", {method: "POST", body: String(at)}), 0);
});
</script></body></html>"""

# A command refused by the app (a remote page may call nothing); the floor's custom-scheme fetch.
ROUND_TRIP_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>service</title></head>
<body><p>round trip</p>
<script>
const internals = window.__BRIDGE_INTERNALS__;
const refusal = "Command plugin:app|version not allowed by ACL";
const call = internals && internals.invoke
  ? () => internals.invoke("plugin:app|version").then(
      () => { throw new Error("granted"); },
      (e) => { if (e !== refusal) throw new Error("unexpected refusal " + e); })
  : () => fetch("bench://localhost/call", {method: "POST", body: "{}"}).then((r) => r.json());
async function run() {
  for (let i = 0; i < 200; ++i) await call();
  const start = performance.now();
  for (let i = 0; i < 2000; ++i) await call();
  return {refused_us: (performance.now() - start) * 1000 / 2000};
}
addEventListener("load", () => setTimeout(() => run().then(
  (r) => fetch("/result", {method: "POST", body: JSON.stringify(r)}),
  (e) => fetch("/result", {method: "POST", body: JSON.stringify({error: String(e)})})), 500));
</script></body></html>"""


class Service:
    """The pages on 127.0.0.1; it can be stopped to make the service unreachable."""

    def __init__(self):
        self.page = LOADED_PAGE
        self.reports = {}
        self.arrived = threading.Condition()
        self.server = None

    def start(self):
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                body = service.page.encode() if self.path == "/" else b"not found"
                self.send_response(200 if self.path == "/" else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Cache-Control", "no-store")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_HEAD(self):
                self.do_GET()

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
                self.send_response(204)
                self.end_headers()
                with service.arrived:
                    service.reports[self.path] = (body, time.time())
                    service.arrived.notify_all()

        http.server.ThreadingHTTPServer.allow_reuse_address = True
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def expect(self, page):
        self.page = page
        with self.arrived:
            self.reports.clear()

    def wait(self, path, timeout):
        deadline = time.time() + timeout
        with self.arrived:
            while path not in self.reports:
                left = deadline - time.time()
                if left <= 0:
                    return None
                self.arrived.wait(left)
            return self.reports[path]


def descendants(root):
    """The process and every process it started, by walking the parent links in /proc."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(name))
            except (OSError, IndexError, ValueError):
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def pss_kib(root):
    total = 0
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("Pss:"))
        except OSError:
            pass
    return total


def cpu_and_wakeups(root):
    """Per thread: CPU time in ns and times it went to sleep and woke again."""
    threads = {}
    for pid in descendants(root):
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    ns = int(f.read().split()[0])
                with open(f"/proc/{pid}/task/{tid}/status") as f:
                    switches = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
                threads[(pid, tid)] = (ns, switches)
            except (OSError, ValueError, IndexError):
                pass
    return threads


def idle_cost(root, seconds):
    """CPU ms and wake-ups of every process over `seconds` (threads that start late count from 0)."""
    before = cpu_and_wakeups(root)
    time.sleep(seconds)
    after = cpu_and_wakeups(root)
    ns = sum(v[0] - before.get(k, (0, 0))[0] for k, v in after.items())
    wakeups = sum(v[1] - before.get(k, (0, 0))[1] for k, v in after.items())
    return ns / 1e6, wakeups


class Launch:
    """One program with a fresh home of its own, ended like the user's system would end it."""

    def __init__(self, command):
        self.home = tempfile.mkdtemp(prefix="morvane-bench-")
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=f"{self.home}/data",
                   XDG_CACHE_HOME=f"{self.home}/cache", XDG_CONFIG_HOME=f"{self.home}/config")
        self.started = time.time()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)

    def end(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def measure_loaded(service, command):
    """Start → load event, PSS 2 s after load, then CPU and wake-ups over the idle window."""
    service.expect(LOADED_PAGE)
    launch = Launch(command)
    try:
        report = service.wait("/loaded", 60)
        if report is None:
            raise RuntimeError(f"{command[0]} never reported its load event")
        load_ms = float(report[0]) - launch.started * 1000
        time.sleep(2)
        pss = pss_kib(launch.process.pid) / 1024
        cpu, wakeups = idle_cost(launch.process.pid, IDLE_SECONDS)
        return {"load_ms": load_ms, "pss_mib": pss, "idle_cpu_ms": cpu, "idle_wakeups": wakeups}
    finally:
        launch.end()


def measure_round_trip(service, command):
    service.expect(ROUND_TRIP_PAGE)
    launch = Launch(command)
    try:
        report = service.wait("/result", 120)
        if report is None:
            raise RuntimeError(f"{command[0]} never reported its round trip")
        result = json.loads(report[0])
        if "error" in result:
            raise RuntimeError(f"{command[0]}: {result['error']}")
        return result
    finally:
        launch.end()


def measure_local(command):
    launch = Launch(command)
    try:
        out, _ = launch.process.communicate(timeout=180)
        result = json.loads(out.strip().splitlines()[-1])
        if "error" in result:
            raise RuntimeError(f"{command[0]}: {result['error']}")
        return {"granted_us": result["granted_us"], "big_mib_s": 10 / (result["big_ms"] / 1000)}
    finally:
        launch.end()


def measure_offline(service, command, load_ms, check_return):
    """The app with its service unreachable: CPU and wake-ups while the offline page shows, between
    two tries. The page tries after 2, 4, 8, 16 and then every 30 s; the window lies between the
    tries at 30 and 60 s (the page shows about as fast as the last load took)."""
    service.stop()
    service.expect(LOADED_PAGE)
    launch = Launch(command)
    try:
        time.sleep(load_ms / 1000 + OFFLINE_QUIET_FROM)
        cpu, wakeups = idle_cost(launch.process.pid, IDLE_SECONDS)
        result = {"offline_cpu_ms": cpu, "offline_wakeups": wakeups}
        service.start()
        if check_return:
            back = service.wait("/loaded", 45)
            result["back_after_s"] = back and back[1] - (launch.started + load_ms / 1000 + OFFLINE_QUIET_FROM
                                                         + IDLE_SECONDS)
        return result
    finally:
        launch.end()
        if service.server is None:
            service.start()


def machine():
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 platform.machine())
    try:
        webkit = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"], capture_output=True,
                                text=True).stdout.strip()
    except OSError:
        webkit = "?"
    return f"{model}, {os.cpu_count()} cores, Linux {platform.release()}, WebKitGTK {webkit}, Xvfb"


def main():
    global IDLE_SECONDS
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--app-local", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--idle", type=int, default=IDLE_SECONDS, help="seconds of each idle window")
    parser.add_argument("--only", default="loaded,round_trip,local,offline",
                        help="comma-separated groups of figures to measure (default: all)")
    args = parser.parse_args()
    groups = set(args.only.split(","))
    IDLE_SECONDS = args.idle
    service_url = f"http://127.0.0.1:{PORT}/"
    programs = {"app": [args.app], "bare": [args.bare, service_url]}
    local = {"app": [args.app_local, args.page], "bare": [args.bare, "bench://localhost/page.html", args.page]}

    service = Service()
    service.start()
    runs = {"app": [], "bare": []}
    load_before = os.getloadavg()[0]
    for round_number in range(args.rounds):
        order = ["app", "bare"] if round_number % 2 == 0 else ["bare", "app"]
        figures = {name: {} for name in order}
        if "loaded" in groups:
            for name in order:
                figures[name].update(measure_loaded(service, programs[name]))
        if "round_trip" in groups:
            for name in order:
                figures[name].update(measure_round_trip(service, programs[name]))
        if "local" in groups:
            for name in order:
                figures[name].update(measure_local(local[name]))
        if "offline" in groups:
            figures["app"].update(measure_offline(service, programs["app"], figures["app"].get("load_ms", 1000),
                                                   check_return=round_number == 0))
        for name in order:
            runs[name].append(figures[name])
        print(f"round {round_number + 1}: " + json.dumps(figures), file=sys.stderr, flush=True)
    service.stop()
    load_after = os.getloadavg()[0]

    def median(name, key):
        values = [run[key] for run in runs[name] if run.get(key) is not None]
        return statistics.median(values) if values else float("nan")

    def spread(key, relation):
        values = [relation(a[key], b[key]) for a, b in zip(runs["app"], runs["bare"])]
        return min(values), max(values)

    rows = []

    def row(label, key, unit, goal, relation="ratio", digits=0):
        if any(key not in run for run in runs["app"] + runs["bare"]):
            return
        app, bare = median("app", key), median("bare", key)
        if relation == "ratio":
            low, high = spread(key, lambda a, b: a / b)
            compared = f"{app / bare:.2f}× ({low:.2f}–{high:.2f}×)"
        else:
            low, high = spread(key, lambda a, b: a - b)
            compared = f"{app - bare:+.{digits}f} {unit} ({low:+.{digits}f} to {high:+.{digits}f})"
        rows.append(f"| {label} | {app:.{digits}f} {unit} | {bare:.{digits}f} {unit} | {compared} | {goal} |")

    row("bridge round trip, refused call from the service page (2000 in a row)", "refused_us", "µs", "≤ 1.10×")
    row("bridge round trip, granted call from local content (2000 in a row)", "granted_us", "µs", "≤ 1.10×")
    row("10 MiB answer, throughput", "big_mib_s", "MiB/s", "≥ 0.90×")
    row("start → service page's load event", "load_ms", "ms", "≤ 1.05×")
    row("PSS of all processes 2 s after load", "pss_mib", "MiB", "≤ +10 MiB", relation="difference", digits=1)
    row(f"CPU over {IDLE_SECONDS} s idle on the loaded page, all processes", "idle_cpu_ms", "ms", "no wake-up of our own")
    row(f"wake-ups over {IDLE_SECONDS} s idle, all processes", "idle_wakeups", "", "no wake-up of our own",
        relation="difference")
    if {"loaded", "offline"} <= groups:
        offline_rows(rows, median, runs)
    back = runs["app"][0].get("back_after_s")

    print(f"Medians of {args.rounds} interleaved rounds; ranges over the rounds in brackets.")
    print(f"Machine: {machine()}; load average {load_before:.1f} before, {load_after:.1f} after.")
    print()
    print("| figure | app | bare WebKitGTK | app vs. bare | goal |")
    print("| --- | --- | --- | --- | --- |")
    print("\n".join(rows))
    if "offline" in groups:
        print()
        print("After the service came back, the offline page loaded it by itself "
              + (f"{back:.1f} s later (its next try was due about 9 s after the window)." if back is not None
                 else "— NOT within 45 s."))


def offline_rows(rows, median, runs):
    """The offline page against the same app idling on a loaded page."""
    offline = median("app", "offline_cpu_ms")
    idle = median("app", "idle_cpu_ms")
    offline_ratios = [r["offline_cpu_ms"] / r["idle_cpu_ms"] for r in runs["app"]]
    rows.append(f"| CPU over {IDLE_SECONDS} s between retries with the offline page showing (app) vs. idle on a "
                f"loaded page (app) | "
                f"{offline:.0f} ms | {idle:.0f} ms | {offline / idle:.2f}× ({min(offline_ratios):.2f}–"
                f"{max(offline_ratios):.2f}×) | ≤ 1.5× |")
    rows.append(f"| wake-ups over {IDLE_SECONDS} s, offline page (app) vs. loaded page (app) | "
                f"{median('app', 'offline_wakeups'):.0f} | {median('app', 'idle_wakeups'):.0f} | "
                f"{median('app', 'offline_wakeups') - median('app', 'idle_wakeups'):+.0f} | |")


if __name__ == "__main__":
    main()
