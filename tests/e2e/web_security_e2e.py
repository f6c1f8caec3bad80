"""rezadi-web's defences, each against the real program with a real door's
console: the log-in secret's file, the link printed once, wrong secrets
refused and slowed down and logged, the session cookie, the WebSocket's
session and Origin checks, node names only from the socket directory,
bad requests answered with a clear status, the Content-Security-Policy on
every answer, the loopback default, the warning beyond it, and TLS."""
import base64
import http.client
import os
import re
import socket
import ssl
import stat
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from web_browser_e2e import REZADI_WEB, said_on  # noqa: E402

LINK = re.compile(r"log in at (https?)://([^/]+)/#login=([0-9a-f]+) ")
LISTENING = re.compile(r"listening on (\S+):(\d+)\n")


class Web:
    """A running rezadi-web and what it said."""

    def __init__(self, test, *args, token=None):
        self.stderr_path = os.path.join(test.root, "web%d.stderr" % len(test.webs))
        self.token_file = token or os.path.join(test.root, "web-token")
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([REZADI_WEB, "--consoles=" + test.run_dir, "--token-file=" + self.token_file]
                                         + list(args), env=test.env, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=err)
        test.webs.append(self)

    def said(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def port(self):
        return int(said_on(self.stderr_path, LISTENING).group(2))

    def wait_for(self, text):
        e2e.wait_until(lambda: text in self.said(), repr(text) + " from rezadi-web")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=10)


def request(port, method, path, headers=None, body=None, tls=None):
    """(status, headers as a dict of lower-case names, body)."""
    if tls:
        conn = http.client.HTTPSConnection("127.0.0.1", port, context=tls, timeout=15)
    else:
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=15)
    conn.request(method, path, body=body, headers=headers or {})
    r = conn.getresponse()
    answer = (r.status, {k.lower(): v for k, v in r.getheaders()}, r.read())
    conn.close()
    return answer


def raw(port, data):
    """The status line the server answers raw bytes with (b"" if none)."""
    with socket.create_connection(("127.0.0.1", port), timeout=15) as s:
        s.sendall(data)
        got = b""
        while b"\r\n\r\n" not in got:
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
    return got


def upgrade(port, path, cookie=None, origin=None):
    """A WebSocket handshake; returns the whole answer's head."""
    lines = ["GET %s HTTP/1.1" % path, "Host: 127.0.0.1:%d" % port, "Upgrade: websocket", "Connection: Upgrade",
             "Sec-WebSocket-Key: " + base64.b64encode(os.urandom(16)).decode(), "Sec-WebSocket-Version: 13"]
    if cookie:
        lines.append("Cookie: rezadi_session=" + cookie)
    if origin:
        lines.append("Origin: " + origin)
    return raw(port, ("\r\n".join(lines) + "\r\n\r\n").encode()).decode(errors="replace")


def status_of(head):
    return int(head.split(" ", 2)[1]) if head.startswith("HTTP/1.1 ") else 0


class WebSecurity(e2e.ClientTest):
    uses_tmux = False

    def setUp(self):
        super().setUp()
        self.webs = []
        self.run_dir = os.path.join(self.root, "run")
        os.mkdir(self.run_dir, 0o700)
        self.door, _ = e2e.start_door(self.root, ["--console=unix:" + os.path.join(self.run_dir, "node1.sock"),
                                                  "--com1=none", "REZADI.CFG", "LOCAL"], caller=False, env=self.env)
        e2e.wait_until(lambda: os.path.exists(os.path.join(self.run_dir, "node1.sock")), "the door's console")

    def tearDown(self):
        for web in self.webs:
            web.stop()
        super().tearDown()

    def log_in(self, port, secret, tls=None):
        status, headers, _ = request(port, "POST", "/login", {"Content-Type": "application/x-www-form-urlencoded"},
                                     "token=" + secret, tls=tls)
        self.assertEqual(status, 303)
        return headers["set-cookie"]

    def test_the_secret_is_made_once_into_a_file_of_its_own(self):
        web = Web(self, "--listen=127.0.0.1:0")
        link = said_on(web.stderr_path, LINK)
        mode = os.stat(web.token_file).st_mode
        self.assertEqual(stat.S_IMODE(mode), 0o600)
        with open(web.token_file) as f:
            secret = f.read().strip()
        self.assertEqual(link.group(3), secret)
        self.assertGreaterEqual(len(secret) * 4, 128, "bits of the secret")
        web.stop()
        again = Web(self, "--listen=127.0.0.1:0")
        again.port()
        self.assertNotIn("log in at", again.said(), "the link is printed once only")
        cookie = self.log_in(again.port(), secret)
        self.assertRegex(cookie, r"^rezadi_session=[0-9a-f]{64}; Path=/; Max-Age=\d+; HttpOnly; SameSite=Strict$")
        again.stop()
        os.chmod(web.token_file, 0o644)
        exposed = Web(self, "--listen=127.0.0.1:0")
        self.assertEqual(exposed.proc.wait(timeout=10), 1)
        self.assertIn("others may read or write it", exposed.said())

    def test_wrong_secrets_are_refused_slowed_down_and_logged(self):
        web = Web(self, "--listen=127.0.0.1:0")
        port = web.port()
        secret = said_on(web.stderr_path, LINK).group(3)
        answers = {}

        def wrong():
            answers["wrong"] = request(port, "POST", "/login", body="token=" + "0" * 64)
        attempt = threading.Thread(target=wrong)
        attempt.start()
        web.wait_for("failed log-in from 127.0.0.1 (1 in a row)")
        # While the failed attempt is answered late, the next one is not
        # even looked at, the right secret included.
        status, headers, _ = request(port, "POST", "/login", body="token=" + secret)
        self.assertEqual(status, 429)
        self.assertIn("retry-after", headers)
        attempt.join()
        self.assertEqual(answers["wrong"][0], 403)
        self.assertIn("refused unread: too many failed attempts", web.said())
        self.assertNotIn("0" * 64, web.said(), "a tried secret is never logged")
        e2e.wait_until(lambda: request(port, "POST", "/login", body="token=" + secret)[0] == 303,
                       "the wait to end", timeout=10)
        self.assertIn("log-in from 127.0.0.1\n", web.said())

    def test_the_nodes_and_their_sockets_want_a_session_and_the_pages_own_origin(self):
        web = Web(self, "--listen=127.0.0.1:0")
        port = web.port()
        secret = said_on(web.stderr_path, LINK).group(3)
        cookie = self.log_in(port, secret).split(";")[0].split("=", 1)[1]
        own = "http://127.0.0.1:%d" % port
        cases = [  # (what, answer, status)
            ("nodes without a cookie", request(port, "GET", "/api/nodes")[0], 401),
            ("nodes with a made-up cookie", request(port, "GET", "/api/nodes",
                                                    {"Cookie": "rezadi_session=" + "a" * 64})[0], 401),
            ("nodes with the session", request(port, "GET", "/api/nodes", {"Cookie": "rezadi_session=" + cookie})[0],
             200),
            ("socket without a cookie", status_of(upgrade(port, "/ws/node1", origin=own)), 401),
            ("socket from another site", status_of(upgrade(port, "/ws/node1", cookie, "http://evil.example")), 403),
            ("socket from a look-alike port", status_of(upgrade(port, "/ws/node1", cookie, own + "1")), 403),
            ("socket without an Origin", status_of(upgrade(port, "/ws/node1", cookie)), 403),
            ("log-in from another site", request(port, "POST", "/login", {"Origin": "http://evil.example"},
                                                 "token=" + secret)[0], 403),
            ("socket from the page", status_of(upgrade(port, "/ws/node1", cookie, own)), 101),
        ]
        for what, got, expected in cases:
            with self.subTest(what):
                self.assertEqual(got, expected)

    def test_node_names_come_from_the_socket_directory_only(self):
        # A console socket outside the directory, and a link to it inside.
        elsewhere = os.path.join(self.root, "elsewhere")
        os.mkdir(elsewhere, 0o700)
        outside = socket.socket(socket.AF_UNIX)
        outside.bind(os.path.join(elsewhere, "outside.sock"))
        outside.listen(1)
        self.addCleanup(outside.close)
        os.symlink(os.path.join(elsewhere, "outside.sock"), os.path.join(self.run_dir, "link.sock"))
        web = Web(self, "--listen=127.0.0.1:0")
        port = web.port()
        cookie = self.log_in(port, said_on(web.stderr_path, LINK).group(3)).split(";")[0].split("=", 1)[1]
        own = "http://127.0.0.1:%d" % port
        nodes = request(port, "GET", "/api/nodes", {"Cookie": "rezadi_session=" + cookie})[2].decode()
        self.assertIn('"name":"node1"', nodes)
        self.assertNotIn("link", nodes, "a link to a socket elsewhere is no node")
        for path in ["/ws/..", "/ws/../run/node1", "/ws/..%2Fnode1", "/ws/%2e%2e", "/ws/node1/..", "/ws/a/b",
                     "/ws/", "/ws/link", "/ws/node1.sock", "/ws/%6eode1", "/ws/nosuch", "/ws/.node1",
                     "/ws/" + "n" * 300]:
            with self.subTest(path):
                self.assertEqual(status_of(upgrade(port, path, cookie, own)), 404)
        if os.geteuid() == 0:  # another user's socket in the directory is no node either
            foreign = os.path.join(self.run_dir, "foreign.sock")
            other = socket.socket(socket.AF_UNIX)
            other.bind(foreign)
            self.addCleanup(other.close)
            os.chown(foreign, 65534, 65534)
            time.sleep(1.5)  # the directory is looked at every second
            nodes = request(port, "GET", "/api/nodes", {"Cookie": "rezadi_session=" + cookie})[2].decode()
            self.assertNotIn("foreign", nodes)

    def test_bad_requests_get_a_clear_status_and_every_answer_a_policy(self):
        web = Web(self, "--listen=127.0.0.1:0")
        port = web.port()
        cases = [  # (what, raw request, status)
            ("garbage", b"GARBAGE\r\n\r\n", 400),
            ("a header beyond 8 KB", b"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + b"a" * 9000 + b"\r\n\r\n", 431),
            ("a body beyond 4 KB", b"POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" + b"t" * 5000,
             413),
            ("a bad chunk", b"POST /login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400),
            ("a file off the table", b"GET /static/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404),
            ("a path of the data directory", b"GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n", 404),
            ("a wrong method", b"DELETE / HTTP/1.1\r\nHost: x\r\n\r\n", 405),
            ("log-in by GET", b"GET /login?token=x HTTP/1.1\r\nHost: x\r\n\r\n", 405),
            ("a socket without the upgrade", b"GET /ws/node1 HTTP/1.1\r\nHost: x\r\n\r\n", 426),
            ("the page", b"GET / HTTP/1.1\r\nHost: x\r\n\r\n", 200),
            ("the terminal", b"GET /static/xterm.js HTTP/1.1\r\nHost: x\r\n\r\n", 200),
        ]
        for what, data, expected in cases:
            with self.subTest(what):
                head = raw(port, data).decode(errors="replace")
                self.assertEqual(status_of(head), expected, head[:200])
                self.assertRegex(head, r"Content-Security-Policy: default-src 'none'; script-src 'self';")
        self.assertIsNone(web.proc.poll(), "rezadi-web is still running")

    def test_it_listens_on_loopback_unless_told_and_warns_beyond_it_without_tls(self):
        default = Web(self)
        e2e.wait_until(lambda: "listening on" in default.said() or default.proc.poll() is not None, "a start")
        if "Address already in use" in default.said():
            self.skipTest("port 8023 is taken on this machine")
        self.assertIn("listening on 127.0.0.1:8023\n", default.said())
        default.stop()
        for args, warned in ((["--listen=127.0.0.1:0"], False), (["--listen=[::1]:0"], False),
                             (["--listen=0.0.0.0:0"], True)):
            with self.subTest(args=args):
                web = Web(self, *args)
                web.port()
                self.assertEqual("warning: listening beyond this machine without TLS" in web.said(), warned)
                web.stop()

    def test_tls(self):
        cert, key = os.path.join(self.root, "cert.pem"), os.path.join(self.root, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        web = Web(self, "--listen=0.0.0.0:0", "--tls-cert=" + cert, "--tls-key=" + key)
        port = web.port()
        link = said_on(web.stderr_path, LINK)
        self.assertEqual(link.group(1), "https")
        self.assertNotIn("warning", web.said(), "TLS beyond loopback is no warning")
        context = ssl.create_default_context(cafile=cert)
        self.assertEqual(request(port, "GET", "/", tls=context)[0], 200)
        cookie = self.log_in(port, link.group(3), tls=context)
        self.assertTrue(cookie.endswith("; HttpOnly; SameSite=Strict; Secure"), cookie)
        self.assertEqual(raw(port, b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")[:9], b"", "no plain HTTP on the TLS port")
        for bad in (["--tls-cert=" + cert], ["--tls-cert=" + cert, "--tls-key=" + cert]):
            with self.subTest(bad=bad):
                refused = Web(self, "--listen=127.0.0.1:0", *bad)
                self.assertIn(refused.proc.wait(timeout=10), (1, 2))
                self.assertRegex(refused.said(), r"rezadi-web: (--tls-cert and --tls-key go together|--tls-key)")

    def test_a_socket_directory_others_may_write_is_refused(self):
        os.chmod(self.run_dir, 0o777)
        web = Web(self, "--listen=127.0.0.1:0")
        code = web.proc.wait(timeout=10)
        os.chmod(self.run_dir, 0o700)
        self.assertEqual(code, 2)
        self.assertIn("console socket directory is writable by others", web.said())


if __name__ == "__main__":
    e2e.run_tests()
