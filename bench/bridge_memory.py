#!/usr/bin/env python3
"""Resident memory growth of the app over many bridge calls (a measurement, not a test).

Serves a page as the service on 127.0.0.1, lets it make warm-up calls, reads the app's resident
memory, lets it make CALLS more calls (half refused, half dispatched to a command that answers
with an error), reads it again and prints the growth. The app must be built with its service
address on the port given (the test build uses http://127.0.0.1:8790/).

Usage: bench/bridge_memory.py <path to morvane-chat> [calls=100000] [port=8790]
Exit status 1 when the growth is above 2 MiB.
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading

LIMIT_KIB = 2 * 1024
WARM_UP = 20000

PAGE = """<!DOCTYPE html><title>bridge memory</title><script>
(async () => {
  const internals = window.__BRIDGE_INTERNALS__;
  const calls = async (count) => {
    for (let done = 0; done < count; done += 100) {
      const batch = [];
      for (let i = 0; i < 100; i++) {
        const command = i % 2 ? 'plugin:event|emit' : 'plugin:shell|open';
        batch.push(internals.invoke(command, {event: 'bench', payload: done + i}).catch(() => {}));
      }
      await Promise.all(batch);
    }
  };
  await calls(WARM_UP);
  await fetch('/mark/before');
  await calls(CALLS);
  await fetch('/mark/after');
})();
</script>"""


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", sys.executable, *sys.argv])
    app = sys.argv[1]
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    port = int(sys.argv[3]) if len(sys.argv) > 3 else 8790
    marks = {}
    finished = threading.Event()
    state = {}

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            if self.path.startswith("/mark/"):
                marks[self.path[6:]] = resident_kib(state["pid"])
                if self.path == "/mark/after":
                    finished.set()
                body = b"ok"
            else:
                body = PAGE.replace("WARM_UP", str(WARM_UP)).replace("CALLS", str(calls)).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache")
        process = subprocess.Popen([app], env=env)
        state["pid"] = process.pid
        ok = finished.wait(timeout=1800)
        process.terminate()
        process.wait()
    server.shutdown()
    if not ok:
        print("the page did not finish its calls", file=sys.stderr)
        return 2
    growth = marks["after"] - marks["before"]
    print(f"resident memory of the app: {marks['before']} KiB after {WARM_UP} warm-up calls, "
          f"{marks['after']} KiB after {calls} more: growth {growth} KiB (limit {LIMIT_KIB} KiB)")
    return 0 if growth <= LIMIT_KIB else 1


if __name__ == "__main__":
    sys.exit(main())
