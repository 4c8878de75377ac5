#!/usr/bin/env python3
"""Serves a stand-in for the service page on one port of 127.0.0.1.

The page asks the app's bridge for a command as soon as it loads and posts what came back to
/report; the first report is written to the file given as second argument. Other test processes
may hold the port for a while, so binding is retried; the file given as third argument is created
once the page is served. Usage: service_stand_in.py PORT REPORT_FILE READY_FILE
"""

import http.server
import sys
import time
from pathlib import Path

PAGE = b"""<!doctype html>
<meta charset="utf-8">
<title>Service stand-in</title>
<p>Service stand-in</p>
<script>
addEventListener('load', async () => {
  let outcome;
  try {
    outcome = 'resolved: ' + JSON.stringify(await window.__BRIDGE_INTERNALS__.invoke('plugin:app|version'));
  } catch (error) {
    outcome = 'rejected: ' + JSON.stringify(error);
  }
  // The message handler exists only when the app found its web process extension.
  outcome += '; message handler: ' + typeof window.ipc?.postMessage;
  await fetch('/report', {method: 'POST', body: outcome});
});
</script>
"""


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        report = Path(sys.argv[2])
        if self.path == "/report" and not report.exists():
            report.write_bytes(body)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def serve():
    deadline = time.monotonic() + 120
    while True:
        try:
            return http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)


server = serve()
Path(sys.argv[3]).touch()
server.serve_forever()
