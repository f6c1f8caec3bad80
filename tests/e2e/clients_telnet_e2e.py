"""Debian's telnet client as the caller, in a code page 437 terminal under
tmux, on each way a BBS hands a telnet caller to the door: the door listens
itself (the example tree as shipped), it connects back to a BBS that
listens for it (tcp:), it takes the BBS's socket named in DOOR32.SYS
(fd:N,telnet), and it runs as a stdio,telnet door behind socat. A whole
visit is checked against the sysop's mirror seen through --attach: after
each screen of the door the caller's screen equals the mirror's 23 rows.
Behind socat the caller pages and the sysop answers from the mirror."""
import os
import re
import shlex
import socket
import sys
import subprocess

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402

# Each screen: whether it is framed, what the mirror shows once the door has
# drawn all of it (its last text included), and the caller's key that ends it.
SCREENS = [
    ("title", False, ["Compile Time :", "Version : 2.0", "Press Any Key To Continue"], "x"),
    ("office hours", True, ["Time──────→ 12:0", "For Chat !", "Press Any Key To Continue"], "x"),
    ("main menu", True, ["MAIN MENU!", "Quit To: The Rezadi Example BBS", "Selection [──→ 1,2,3 ←──]"], "1"),
    ("authorized users", True, ["User Name(s)", "Joe Caller", "Press Any Key To Continue"], "x"),
    ("main menu again", True, ["MAIN MENU!", "Selection [──→ 1,2,3 ←──]"], "3"),
    ("closing", False, ["Thank You For Using", "Now Returning To: The Rezadi Example BBS"], None),
]


# Code page 437 glyphs of the control bytes 01h-1Fh. A DOS screen shows them;
# a Unix terminal draws nothing for such a byte (the door sends 1Ah as an
# arrow), so the text after one stands a column to the left until the next
# cursor move: rows where the mirror shows one are compared word by word.
# 1Bh (the mirror's left arrow) is ESC to the caller's terminal, which takes
# what follows as a control sequence: such a row is compared up to it.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
ESC_GLYPH = "←"


def same_row(caller, mirror):
    if not any(g in mirror for g in CONTROL_GLYPHS):
        return caller == mirror
    before_esc = mirror.split(ESC_GLYPH)[0]
    words = "".join(c for c in before_esc if c not in CONTROL_GLYPHS).split()
    shown = caller.split()
    return shown[:len(words)] == words if ESC_GLYPH in mirror else shown == words


FRAME_SIDES = " ║" + " " * 76 + "║"


def caller_rows(rows, framed):
    """The caller's rows that the mirror shows. The local text area ends at
    row 23, so a frame's bottom edge, sent for row 24, is drawn on row 23
    there; the caller's row 23 must then hold only the frame's sides."""
    if not framed:
        return rows[:23]
    return rows[:22] + [rows[23] if rows[22] == FRAME_SIDES else "row 23 is not the frame: " + rows[22]]


LAUNCHER = os.path.join(e2e.SOURCE_DIR, "examples", "launch_door.sh")


class TelnetCaller(e2e.ClientTest):
    helpers = ("bbs_side",)

    def assert_caller_sees_the_mirror(self, name, framed):
        def screens():
            return caller_rows(self.tmux.rows("caller"), framed), self.tmux.rows("mirror")[:23]
        try:
            e2e.wait_until(lambda: all(map(same_row, *screens())), "the caller")
        except AssertionError:
            caller, mirror = screens()
            diff = ["row %d\n  caller: %r\n  mirror: %r" % (i + 1, c, m)
                    for i, (c, m) in enumerate(zip(caller, mirror)) if not same_row(c, m)]
            self.fail("%s: the caller's screen is not the mirror's:\n%s" % (name, "\n".join(diff)))

    def visit_compared_with_the_mirror(self, console):
        """The caller is on its way in; the sysop attaches to the console and
        the caller goes from the title through the user list to the closing
        screen. Ends once telnet has seen the door hang up."""
        e2e.wait_until(lambda: os.path.exists(console), "the console socket")
        self.tmux.start("mirror", [e2e.REZADI, "--attach=" + console])
        for name, framed, shown, key in SCREENS:
            for text in shown:
                self.tmux.wait_for("mirror", text)
            self.assert_caller_sees_the_mirror(name, framed)
            if key:
                self.tmux.keys("caller", key)
        # luit may exit before it has passed on telnet's last words, so the
        # client's own end is what is checked.
        e2e.wait_until(lambda: self.tmux.ended("caller"), "telnet to see the door hang up")

    def start_door(self, args, **popen):
        popen.setdefault("stdin", subprocess.DEVNULL)
        self.door = subprocess.Popen(e2e.door_argv(self.root, ["--speaker=none"] + args),
                                     cwd=os.path.join(self.root, "bbs", "door"), env=e2e.at_noon(self.env),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **popen)

    def test_the_door_listens_itself_on_the_example_tree_as_shipped(self):
        console = os.path.join(self.root, "console.sock")
        self.start_door(["--console=unix:" + console, "--com1=listen:127.0.0.1:0", "REZADI.CFG"])
        port = e2e.listening_port(self.door)
        # The door makes its console once the caller is in.
        self.tmux.start("caller", e2e.CP437_CALLER + ["telnet", "127.0.0.1", str(port)])
        self.visit_compared_with_the_mirror(console)
        self.assertEqual(self.door.wait(timeout=20), 0)

    def test_the_door_connects_back_to_a_bbs_that_listens_for_it(self):
        # socat as the BBS: it takes the caller, then listens for the door
        # and carries the bytes between them.
        caller_port, door_port = free_port(), free_port()
        self.bbs_side = subprocess.Popen(
            ["socat", "-d", "-d", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % caller_port,
             "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % door_port],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        socat_listening(self.bbs_side, caller_port)
        self.tmux.start("caller", e2e.CP437_CALLER + ["telnet", "127.0.0.1", str(caller_port)])
        socat_listening(self.bbs_side, door_port)
        console = os.path.join(self.root, "console.sock")
        self.start_door(["--console=unix:" + console, "--com1=tcp:127.0.0.1:%d,telnet" % door_port, "REZADI.CFG"])
        self.visit_compared_with_the_mirror(console)
        self.assertEqual(self.door.wait(timeout=20), 0)
        self.assertEqual(self.bbs_side.wait(timeout=10), 0)

    def test_the_door_takes_the_socket_a_door32_sys_names(self):
        # The test is the BBS: it takes the telnet caller's connection and
        # writes its descriptor into DOOR32.SYS, comm type 2.
        listener = socket.create_server(("127.0.0.1", 0))
        self.tmux.start("caller", e2e.CP437_CALLER + ["telnet", "127.0.0.1", str(listener.getsockname()[1])])
        listener.settimeout(20)
        connection, _ = listener.accept()
        listener.close()
        handle = connection.fileno()
        os.set_inheritable(handle, True)
        e2e.edit_lines(os.path.join(self.root, "bbs", "door", "REZADI.CFG"), {0: b"DOOR32"})
        e2e.edit_lines(e2e.node1_file(self.root, "DOOR32.SYS"), {0: b"2", 1: str(handle).encode()})
        console = os.path.join(self.root, "console.sock")
        self.start_door(["--console=unix:" + console, "--com1=fd:%d,telnet" % handle, "REZADI.CFG"],
                        pass_fds=(handle,))
        connection.close()  # the door has the call now
        self.visit_compared_with_the_mirror(console)
        self.assertEqual(self.door.wait(timeout=20), 0)

    def test_a_stdio_telnet_door_behind_socat_pages_the_sysop(self):
        port = free_port()
        bbs = os.path.join(self.root, "bbs")
        exit_file = os.path.join(self.root, "door.exit")
        tones = os.path.join(self.root, "tones.log")
        # socat as the BBS: one telnet caller, handed to the launcher on its
        # standard input and output; the door's exit code kept in a file.
        script = os.path.join(self.root, "door.sh")
        with open(script, "w") as f:
            f.write("sh %s -T -r %s -u 'Joe Caller' %s -- --speaker=log:%s\necho $? >%s\n" % tuple(
                map(shlex.quote, (LAUNCHER, os.path.abspath(e2e.REZADI), bbs, tones, exit_file))))
        run_dir = os.path.join(self.root, "run")
        os.mkdir(run_dir, 0o700)
        env = e2e.at_noon(dict(self.env, XDG_RUNTIME_DIR=run_dir))
        self.bbs_side = subprocess.Popen(
            ["socat", "-d", "-d", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port, "EXEC:sh " + script],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        socat_listening(self.bbs_side, port)
        self.tmux.start("caller", e2e.CP437_CALLER + ["telnet", "127.0.0.1", str(port)])
        console = os.path.join(run_dir, "rezadi", "node1.sock")
        e2e.wait_until(lambda: os.path.exists(console), "node 1's console socket")
        self.tmux.start("sysop", [e2e.REZADI, "--attach=" + console])

        title = self.tmux.wait_for("caller", "Press Any Key To Continue")
        self.assertIn("BBS Name : The Rezadi Example BBS", title)
        e2e.page_answered_from_the_console(self.tmux, chat=("hello Joe", "hi Sam"))
        self.tmux.keys("sysop", "F9")
        e2e.wait_until(lambda: self.tmux.ended("caller"), "telnet to see the door hang up")
        self.assertEqual(self.bbs_side.wait(timeout=20), 0)
        with open(exit_file) as f:
            self.assertEqual(f.read().strip(), "0", "the door's exit code")
        with open(tones) as f:
            heard = [int(line.split()[1]) for line in f if line.strip()]
        self.assertEqual((min(filter(None, heard)), max(heard), heard[-1]), (500, 1000, 0),
                         "the page's sweeps, then silence")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def socat_listening(proc, port, timeout=10.0):
    """Waits for socat -d -d to say it listens on the port."""
    wanted = re.compile(r"listening on .*:%d\b" % port)
    os.set_blocking(proc.stderr.fileno(), False)
    text = getattr(proc, "said", "")
    end = e2e.time.time() + timeout
    while not wanted.search(text):
        if e2e.time.time() > end or proc.poll() is not None:
            raise AssertionError("socat never listened on %d: %r" % (port, text))
        chunk = proc.stderr.read()
        if chunk:
            text += chunk.decode(errors="replace")
        else:
            e2e.time.sleep(0.02)
    proc.said = text


if __name__ == "__main__":
    e2e.run_tests()
