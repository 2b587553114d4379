"""A small client of `korvex lsp` over pipes, for the protocol checks and the benchmark."""
import json
import os
import select
import subprocess
import time


class Client:
    def __init__(self, korvex, args=()):
        self.proc = subprocess.Popen([korvex, "lsp", *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.buffer = b""
        self.next_id = 1
        self.notifications = []

    def send_raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request(self, method, params, timeout=30):
        """Sends a request and returns its response (result or error), keeping notifications."""
        rid = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": rid, "method": method, "params": params})
        return self.wait(lambda m: m.get("id") == rid and "method" not in m, timeout)

    def read_message(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            head_end = self.buffer.find(b"\r\n\r\n")
            if head_end >= 0:
                length = None
                for line in self.buffer[:head_end].split(b"\r\n"):
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value.strip())
                if length is None:
                    raise AssertionError("a frame without Content-Length: %r" % self.buffer[:head_end])
                if len(self.buffer) >= head_end + 4 + length:
                    body = self.buffer[head_end + 4:head_end + 4 + length]
                    self.buffer = self.buffer[head_end + 4 + length:]
                    return json.loads(body)
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
            if not chunk:
                raise AssertionError("the server closed its output (exit status %s)" % self.proc.poll())
            self.buffer += chunk

    def wait(self, predicate, timeout=30):
        """The first message (kept notifications first) that satisfies `predicate`."""
        for i, m in enumerate(self.notifications):
            if predicate(m):
                return self.notifications.pop(i)
        deadline = time.monotonic() + timeout
        while True:
            m = self.read_message(max(0.0, deadline - time.monotonic()))
            if m is None:
                raise AssertionError("no awaited message within %s s" % timeout)
            if predicate(m):
                return m
            self.notifications.append(m)

    def diagnostics(self, uri, version=None, timeout=30):
        m = self.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == uri
                      and (version is None or m["params"].get("version") == version), timeout)
        return m["params"]["diagnostics"]

    def initialize(self, capabilities=None):
        reply = self.request("initialize", {"processId": os.getpid(), "rootUri": None,
                                            "capabilities": capabilities or {}})
        self.notify("initialized", {})
        return reply["result"]

    def open(self, uri, text, version=1):
        self.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "json", "version": version, "text": text}})

    def close(self):
        """shutdown, exit; the exit status."""
        self.request("shutdown", None)
        self.notify("exit", None)
        self.proc.stdin.close()
        return self.proc.wait(timeout=30)
