"""docs/guide.md as a new sysop follows it: every shell block of the guide,
in order, on a scratch install (cmake --install to a temporary prefix). The
note `<!-- test: ROLE -->` before each block says how it is run: most run
as they stand and must succeed; those that start a door get what the guide
says comes next (a caller on the door's standard input and output, a
telnet caller and the sysop's console under tmux) and are checked for what
the guide promises. /usr/local, /srv/bbs, /run/rezadi and port 2323 become
places of the test's own; sudo is left out (the test runs as the user
that owns them). A block without a note fails the test, so the guide
cannot drift from the code."""
import http.client
import http.server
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
from caller_screen import Caller  # noqa: E402
from png_reader import read_png  # noqa: E402

GUIDE = os.path.join(e2e.SOURCE_DIR, "docs", "guide.md")
BUILD = os.path.dirname(os.path.dirname(os.path.abspath(e2e.REZADI)))
NOTE = re.compile(r"<!-- test: ([a-z0-9-]+)( \(.*\))? -->$")


def guide_blocks(text):
    """(role, code, line number) of every sh block of the guide, in order."""
    lines = text.split("\n")
    blocks = []
    at = 0
    while at < len(lines):
        if lines[at].startswith("```sh"):
            note = NOTE.match(lines[at - 1]) if at else None
            if not note:
                raise AssertionError("guide.md line %d: a shell block without a test: note" % (at + 1))
            end = lines.index("```", at + 1)
            blocks.append((note.group(1), "\n".join(lines[at + 1:end]), at + 1))
            at = end
        at += 1
    return blocks


def listening(port):
    """Whether something listens on the TCP port (IPv4 or IPv6)."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                for row in f.readlines()[1:]:
                    local, state = row.split()[1], row.split()[3]
                    if state == "0A" and int(local.rsplit(":", 1)[1], 16) == port:
                        return True
        except OSError:
            continue
    return False


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def push_recorder(pushes):
    """An HTTP handler that keeps each POST: (path, headers, body)."""
    class Recorder(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            pushes.append((self.path, dict(self.headers), body))
            self.send_response(200)
            self.end_headers()

        def log_message(self, *args):
            pass
    return Recorder


def cfg_lines(path):
    with open(path, "rb") as f:
        return f.read().split(b"\r\n")


class Guide(e2e.ClientTest):
    uses_tmux = False  # one of our own, below, with the guide's environment

    def setUp(self):
        super().setUp()
        self.prefix = os.path.join(self.root, "usr", "local")
        self.board = os.path.join(self.root, "srv", "bbs")
        os.makedirs(os.path.dirname(self.board))
        self.run_dir = os.path.join(self.root, "run", "rezadi")
        os.makedirs(os.path.dirname(self.run_dir))
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home)
        xdg = os.path.join(self.root, "xdg")
        os.mkdir(xdg, 0o700)
        self.port, self.web_port = free_port(), free_port()
        self.pushes = []  # what the guide's push service was sent
        self.push_server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), push_recorder(self.pushes))
        threading.Thread(target=self.push_server.serve_forever, daemon=True).start()
        self.addCleanup(self.push_server.server_close)
        self.addCleanup(self.push_server.shutdown)
        self.env.pop("XDG_CONFIG_HOME", None)  # rezadi-web's secret goes below HOME
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=xdg, SHELL="/bin/sh", TERM="xterm",
                        PATH=os.path.join(self.prefix, "bin") + os.pathsep + os.environ.get("PATH", ""))
        # The door's clock at noon, inside the example's office hours.
        self.block_env = e2e.at_noon(self.env)
        self.tmux = e2e.Tmux(self.root, self.block_env)
        self.stderr_path = os.path.join(self.root, "blocks.stderr")
        open(self.stderr_path, "wb").close()

    def tearDown(self):
        with open(self.stderr_path, "rb") as f:
            said = f.read().decode(errors="replace")
        if said:
            print("the guide's commands said on standard error:\n" + said, file=sys.stderr)
        super().tearDown()

    def place(self, code):
        """The block with the guide's places moved to the test's own."""
        push = "http://127.0.0.1:%d/" % self.push_server.server_address[1]
        for old, new in (("/usr/local", self.prefix), ("/srv/bbs", self.board), ("/run/rezadi", self.run_dir),
                         ("2323", str(self.port)), ("8023", str(self.web_port)), ("https://ntfy.sh/", push),
                         ("sudo ", "")):
            code = code.replace(old, new)
        return code

    def run_block(self, code, env=None):
        """Runs the block to its end; returns its standard output. (A file,
        not a pipe: what the block leaves running in the background keeps it.)"""
        out_path = os.path.join(self.root, "block.out")
        with open(self.stderr_path, "ab") as log, open(out_path, "wb") as out:
            done = subprocess.run(["sh", "-e", "-c", code], cwd=self.home, env=env or self.block_env,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=log, timeout=120)
        self.assertEqual(done.returncode, 0, "the block failed:\n" + code)
        with open(out_path, "rb") as f:
            return f.read().decode(errors="replace")

    def start_block(self, code):
        """The block as a BBS runs a door: the caller on its standard input
        and output. Returns the caller's end."""
        ours, theirs = socket.socketpair()
        with open(self.stderr_path, "ab") as log:
            self.door = subprocess.Popen(["sh", "-e", "-c", code], cwd=self.home, env=self.block_env,
                                         stdin=theirs, stdout=theirs, stderr=log)
        theirs.close()
        self.caller_socket = ours
        return Caller(ours.fileno())

    def hang_up(self, caller):
        self.caller_socket.close()
        self.assertEqual(self.door.wait(timeout=20), 0, "the door's exit code after a hang-up")

    def in_tmux(self, name, code):
        self.tmux.start(name, ["sh", "-c", code + "\necho guide-exit=$?; sleep 120"])

    # --- one method per note, in the guide's order ------------------------

    def block_install(self, code):
        code = code.replace("cmake --install build", "cmake --install %s --prefix %s" % (BUILD, self.prefix))
        self.run_block(code, env=self.env)
        for installed in ("bin/rezadi", "bin/tribbs-data", "share/rezadi/examples/launch_door.sh",
                          "share/rezadi/examples/bbs/door/REZADI.CFG", "share/man/man1/rezadi.1",
                          "bin/rezadi-web", "share/man/man1/rezadi-web.1", "share/rezadi/web/xterm.js"):
            self.assertTrue(os.path.exists(os.path.join(self.prefix, installed)), installed)

    def block_board(self, code):
        shown = self.run_block(code)
        self.assertIn("node: 1\npage bell: on\n", shown)
        node2 = self.run_block("tribbs-data --drive=C:%s show 'C:\\TRIBBS\\NODE2'" % self.board)
        self.assertIn("node: 2\n", node2, "node 2 has the number it was given")

    def block_local(self, code):
        self.in_tmux("local", code)
        self.tmux.wait_for("local", "Please enter your name")
        self.tmux.keys("local", "Sam Sysop", "Enter")
        self.tmux.wait_for("local", "Press Any Key To Continue")
        self.tmux.keys("local", "F9")
        self.tmux.wait_for("local", "guide-exit=0")

    def block_consoles(self, code):
        self.run_block(code)
        self.assertEqual(stat.S_IMODE(os.stat(self.run_dir).st_mode), 0o700)

    def block_stdio_door(self, code):
        caller = self.start_block(code)
        caller.until(b"Press Any Key To Continue")
        self.assertIn("BBS Name : The Rezadi Example BBS", caller.screen.text())
        self.assertTrue(os.path.exists(os.path.join(self.run_dir, "node1.sock")), "node 1's console")
        self.hang_up(caller)

    def block_launcher(self, code):
        caller = self.start_block(code)
        caller.until(b"Press Any Key To Continue")
        self.assertTrue(os.path.exists(os.path.join(self.run_dir, "node1.sock")), "node 1's console")
        lines = cfg_lines(os.path.join(self.board, "door", "NODE1", "DOOR.SYS"))
        self.assertEqual((lines[3], lines[9], lines[10], lines[18]), (b"1", b"Ann Caller", b"Springfield", b"45"))
        self.hang_up(caller)

    def block_telnet_bbs(self, code):
        self.run_block(code)
        e2e.wait_until(lambda: listening(self.port), "socat to listen on the guide's port")

    def block_telnet_caller(self, code):
        self.in_tmux("caller", code)
        title = self.tmux.wait_for("caller", "Press Any Key To Continue")
        self.assertIn("╔══", title, "the title art's frame in code page 437")
        self.assertIn("BBS Name : The Rezadi Example BBS", title)

    def block_attach(self, code):
        self.in_tmux("sysop", code)
        self.tmux.wait_for("sysop", "Guest")  # the status line names the caller
        e2e.page_answered_from_the_console(self.tmux)
        self.tmux.keys("sysop", "F9")
        self.tmux.wait_for("caller", "guide-exit=")
        e2e.wait_until(lambda: not os.path.exists(os.path.join(self.run_dir, "node1.sock")),
                       "the door to remove its console")
        e2e.wait_until(lambda: not listening(self.port), "socat to end with its one call")

    def block_node2_config(self, code):
        self.run_block(code)
        lines = cfg_lines(os.path.join(self.board, "door", "NODE2.CFG"))
        self.assertEqual((lines[0], lines[1], lines[8]), (b"DOOR32", b"C:\\DOOR\\NODE2", b"C:\\TRIBBS\\NODE2"))

    def block_node2_launch(self, code):
        caller = self.start_block(code)
        caller.until(b"Press Any Key To Continue")
        self.assertTrue(os.path.exists(os.path.join(self.run_dir, "node2.sock")), "node 2's console")
        lines = cfg_lines(os.path.join(self.board, "door", "NODE2", "DOOR32.SYS"))
        self.assertEqual((lines[5], lines[10]), (b"Bob Caller", b"2"))
        caller.send(b"x")
        caller.until(b"Press Any Key To Continue")
        caller.send(b"x")
        caller.until(b"Selection ")
        self.assertIn("Page Bell Status For Node # 2 is Off !", caller.screen.text())
        caller.send(b"2")
        caller.until(b"Press Any Key To Continue")
        self.assertIn("I am sorry Bob but Sam Sysop", caller.screen.text())
        self.hang_up(caller)

    def block_rip_preview(self, code):
        self.run_block(code)
        width, height, rows = read_png(os.path.join(self.home, "sample.png"))
        self.assertEqual((width, height), (640, 350))
        self.assertEqual(rows[50][50], (0, 0, 0xAA), "the sample's blue bar")

    def web_log_in(self, secret, tls=None):
        """The session cookie of a log-in to the guide's rezadi-web."""
        def connect():
            if tls:
                return http.client.HTTPSConnection("127.0.0.1", self.web_port, context=tls, timeout=10)
            return http.client.HTTPConnection("127.0.0.1", self.web_port, timeout=10)
        conn = connect()
        conn.request("POST", "/login", body="token=" + secret,
                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        answer = conn.getresponse()
        self.assertEqual(answer.status, 303)
        cookie = answer.getheader("Set-Cookie")
        conn.close()

        def nodes():
            conn = connect()
            conn.request("GET", "/api/nodes", headers={"Cookie": cookie.split(";")[0]})
            body = conn.getresponse().read().decode()
            conn.close()
            return body
        return cookie, nodes

    def web_said(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def stop_web(self):
        """Ends the rezadi-web the guide left running, by its pid."""
        for pid in e2e.leftovers(self.tag, grace=0):
            try:
                if os.path.basename(os.readlink("/proc/%d/exe" % pid)) == "rezadi-web":
                    os.kill(pid, 15)
            except OSError:
                continue
        e2e.wait_until(lambda: not listening(self.web_port), "rezadi-web to end")

    def block_web(self, code):
        self.run_block(code)
        e2e.wait_until(lambda: "log in at" in self.web_said(), "the log-in link")
        link = re.search(r"log in at http://127\.0\.0\.1:%d/#login=([0-9a-f]{64}) " % self.web_port, self.web_said())
        self.assertIsNotNone(link, self.web_said())
        token = os.path.join(self.home, ".config", "rezadi", "web-token")
        self.assertEqual(stat.S_IMODE(os.stat(token).st_mode), 0o600)
        _, nodes = self.web_log_in(link.group(1))
        self.assertEqual(nodes(), '{"nodes":[]}', "no door runs at this point of the guide")
        self.stop_web()

    def block_web_tls(self, code):
        self.run_block(code)
        e2e.wait_until(lambda: listening(self.web_port), "rezadi-web with TLS to listen")
        with open(os.path.join(self.home, ".config", "rezadi", "web-token")) as f:
            secret = f.read().strip()
        tls = ssl.create_default_context(cafile=os.path.join(self.home, ".config", "rezadi", "web-cert.pem"))
        tls.check_hostname = False  # the guide's certificate names bbs.example.org
        cookie, self.tls_nodes = self.web_log_in(secret, tls)
        self.assertIn("; Secure", cookie)
        self.assertEqual(self.web_said().count("log in at"), 1, "the link is printed at the first start only")

    def block_phone(self, code):
        started = time.time()
        caller = self.start_block(code)
        caller.until(b"Press Any Key To Continue")
        e2e.wait_until(lambda: '"name":"node1","state":"idle"' in self.tls_nodes(), "rezadi-web to watch node 1")
        caller.send(b"x")
        caller.until(b"Press Any Key To Continue")
        caller.send(b"x")
        caller.until(b"Selection ")
        # The exec: sink runs its command for a sound after 10 s of silence,
        # counted from the door's start.
        time.sleep(max(0.0, 10.5 - (time.time() - started)))
        caller.send(b"2")
        caller.until(b"(N/y)")
        caller.send(b"y")
        caller.until(b"Press the F10 key to drop to the chat mode.")
        e2e.wait_until(lambda: self.pushes, "the push message")
        path, headers, body = self.pushes[0]
        self.assertEqual((path, body), ("/your-secret-topic", b"Page on node 1"))
        self.assertEqual(headers.get("Click"), "https://bbs.example.org:%d/" % self.web_port)
        e2e.wait_until(lambda: '"pages":1' in self.tls_nodes(), "rezadi-web to hear the page")
        self.hang_up(caller)
        self.stop_web()

    def test_every_recipe_runs_as_written(self):
        with open(GUIDE) as f:
            blocks = guide_blocks(f.read())
        ran = []
        for role, code, line in blocks:
            if role == "no":
                continue
            run = getattr(self, "block_" + role.replace("-", "_"), None)
            self.assertIsNotNone(run, "guide.md line %d: no way to test a %r block" % (line, role))
            with self.subTest(block=role, line=line):
                run(self.place(code))
            ran.append(role)
        self.assertIn("phone", ran, "the guide was followed to its end")


if __name__ == "__main__":
    e2e.run_tests()
