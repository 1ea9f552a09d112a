#!/usr/bin/env python3
"""The update check's web server for the Win32 tests, on the loopback address.

  update_server.py start <state-file>   starts it in the background and writes, one per line,
                                        http=<port> silent=<port> closed=<port> pid=<pid>
  update_server.py stop <state-file>    stops it

On the http port it serves /newer/update.ini, /same/update.ini and /nosection/update.ini
(anything else is 404), and /truncated/update.ini, which declares the length of the newer
file and closes cleanly after part of it; the silent port accepts connections and never answers; nothing
listens on the closed port. It ends by itself after ten minutes at the most.
"""
import http.server
import os
import signal
import socket
import sys
import threading
import time

FILES = {
    "/newer/update.ini": b"[update]\r\nversion=99.13\r\ndate=2005-06-01\r\nurl=https://tapestrel.example/download\r\n",
    "/same/update.ini": b"[update]\r\nversion=1.12\r\ndate=2005-06-01\r\n",
    "/nosection/update.ini": b"[other]\r\nversion=9.9\r\n",
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/truncated/update.ini":
            body = FILES["/newer/update.ini"]
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:61])  # ends inside the address: "url=https://tapestre"
            self.close_connection = True
            return
        body = FILES.get(self.path)
        if body is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def serve(state_file):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(16)
    held = []

    def accept_and_hold():
        while True:
            conn, _ = silent.accept()
            held.append(conn)  # never answered

    threading.Thread(target=accept_and_hold, daemon=True).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(state_file + ".tmp", "w") as f:
        f.write("http=%d\nsilent=%d\nclosed=%d\npid=%d\n"
                % (server.server_address[1], silent.getsockname()[1], free_port(), os.getpid()))
    os.replace(state_file + ".tmp", state_file)
    time.sleep(600)


def main():
    command, state_file = sys.argv[1], sys.argv[2]
    if command == "start":
        if os.path.exists(state_file):
            os.remove(state_file)
        if os.fork() == 0:
            os.setsid()
            devnull = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(devnull, fd)
            serve(state_file)
            os._exit(0)
        for _ in range(100):
            if os.path.exists(state_file):
                return 0
            time.sleep(0.1)
        print("the update test server did not start", file=sys.stderr)
        return 1
    if command == "stop":
        try:
            with open(state_file) as f:
                pid = int(dict(line.strip().split("=") for line in f if "=" in line)["pid"])
            os.kill(pid, signal.SIGTERM)
        except (OSError, KeyError, ValueError):
            pass
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
