"""Starts `korvex debug` on a scene and talks to it as a page does: the state as Server-Sent Events,
the controls as POSTs. Shared by the debugger's tests and its benchmark."""
import http.client
import json
import re
import subprocess
import threading
import time
import urllib.parse


class Debugger:
    def __init__(self, korvex, scene, *args, env=None):
        self.proc = subprocess.Popen([korvex, 'debug', str(scene), *args], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)
        line = self.proc.stdout.readline()
        m = re.match(r'korvex debug: (http://([^/]+)/\?token=([0-9a-f]+))$', line.strip())
        if not m:
            err = self.proc.stderr.read() if self.proc.poll() is not None else ''
            self.proc.kill()
            raise RuntimeError(f'korvex debug printed {line!r} {err!r}')
        self.url, self.host, self.token = m.group(1), m.group(2), m.group(3)
        self.hostname, self.port = self.host.rsplit(':', 1)[0], int(self.host.rsplit(':', 1)[1])

    def request(self, method, path, body=None, headers=None, token=True):
        conn = http.client.HTTPConnection(self.hostname, self.port, timeout=30)
        if token:
            path += ('&' if '?' in path else '?') + 'token=' + self.token
        conn.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        sent = {'Host': self.host}
        sent.update(headers or {})
        if body is not None:
            sent['Content-Length'] = str(len(body))
        for k, v in sent.items():
            if v is not None:
                conn.putheader(k, v)
        conn.endheaders()
        if body is not None:
            conn.send(body)
        res = conn.getresponse()
        data = res.read()
        conn.close()
        return res.status, dict(res.getheaders()), data

    def control(self, command, **fields):
        body = json.dumps(dict(command=command, **fields)).encode()
        status, _, data = self.request('POST', '/control', body, {'Content-Type': 'application/json'})
        return status, json.loads(data)

    def ok(self, command, **fields):
        status, reply = self.control(command, **fields)
        if status != 200:
            raise AssertionError(f'{command} {fields}: {status} {reply}')
        return reply

    def state(self):
        return json.loads(self.request('GET', '/state')[2])

    def data(self):
        return json.loads(self.request('GET', '/data')[2])

    def wait_paused(self, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            s = self.state()
            if not s['running']:
                return s
            time.sleep(0.02)
        raise AssertionError('the run did not pause')

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.stderr.read()


class EventStream:
    """Reads the state events of /events on a thread, counting them."""

    def __init__(self, dbg):
        self.count = 0
        self.last = None
        self.first_at = None
        self.sock = http.client.HTTPConnection(dbg.hostname, dbg.port, timeout=30)
        self.sock.putrequest('GET', '/events?token=' + dbg.token, skip_host=True)
        self.sock.putheader('Host', dbg.host)
        self.sock.putheader('Accept', 'text/event-stream')
        self.sock.endheaders()
        self.res = self.sock.getresponse()
        self.status = self.res.status
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        try:
            for raw in self.res:
                line = raw.decode().rstrip('\n')
                if line.startswith('data: '):
                    self.last = json.loads(line[6:])
                    self.count += 1
                    if self.first_at is None:
                        self.first_at = time.time()
        except Exception:
            pass

    def close(self):
        try:
            self.sock.sock.shutdown(2)
        except Exception:
            pass
        self.sock.close()
