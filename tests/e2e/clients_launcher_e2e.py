"""examples/launch_door.sh as a stdio-door BBS runs it, on the example tree
as shipped: the caller on a socket pair, on a pair of pipes, or on a pty the
BBS made with forkpty; the drop file the node's configuration names, written
before the door starts; two nodes at once, each with its own drop file and
console. The caller's screen is drawn by libvterm; every door must end with
exit code 0 and leave nothing running."""
import fcntl
import os
import signal
import socket
import stat
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from caller_screen import Caller  # noqa: E402

LAUNCHER = os.path.join(e2e.SOURCE_DIR, "examples", "launch_door.sh")
TRIBBS_DATA = os.environ.get("TRIBBS_DATA", "build/tools/tribbs-data")


def drop_lines(path):
    with open(path, "rb") as f:
        return f.read().split(b"\r\n")


def become_controlling_terminal():
    """What forkpty does in the child after setsid: the pty on 0, 1 and 2
    becomes the session's controlling terminal."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class StdioLauncher(e2e.ClientTest):
    uses_tmux = False
    helpers = ("second",)

    def setUp(self):
        super().setUp()
        self.bbs = os.path.join(self.root, "bbs")
        self.stderr_path = os.path.join(self.root, "door.stderr")
        open(self.stderr_path, "wb").close()
        # The launcher's console sockets go under $XDG_RUNTIME_DIR/rezadi.
        self.run_dir = os.path.join(self.root, "run")
        os.mkdir(self.run_dir, 0o700)
        self.env["XDG_RUNTIME_DIR"] = self.run_dir

    def tearDown(self):
        with open(self.stderr_path, "rb") as f:
            said = f.read().decode(errors="replace")
        if said:
            print("the door's standard error:\n" + said, file=sys.stderr)
        super().tearDown()

    def start(self, args, stdin, stdout, stderr=None, **popen):
        with open(self.stderr_path, "ab") as log:
            return subprocess.Popen(["sh", LAUNCHER, "-r", os.path.abspath(e2e.REZADI)] + list(args),
                                    cwd=self.root, env=e2e.at_noon(self.env), stdin=stdin, stdout=stdout,
                                    stderr=stderr or log, **popen)

    def launch(self, *args):
        """The door with its caller on a socket pair; returns our end."""
        caller, line = socket.socketpair()
        self.door = self.start(args, line, line)
        line.close()
        return caller

    def visit_refused_by_name(self, caller, first_name):
        """A caller not on the authorized list goes from the title to the
        menu, asks to page, is refused by first name, and quits."""
        title = caller.until(b"Press Any Key To Continue")
        self.assertTrue(title.startswith(b"\x07\x1b[2J"), "the door's title comes first: %r" % title[:40])
        self.assertIn("Roreraz Sysop Paging Service (R)", caller.screen.row(8))
        self.assertIn("BBS Name : The Rezadi Example BBS", caller.screen.row(18))
        caller.send(b"x")
        caller.until(b"For Chat ! ")
        caller.until(b"Press Any Key To Continue")
        caller.send(b"x")
        caller.until(b"Selection ")
        caller.until(b"]")
        self.assertIn("MAIN MENU!", caller.screen.text())
        caller.send(b"2")
        caller.until(b"AUTHORIZED USERS!")
        caller.until(b"Press Any Key To Continue")
        self.assertIn("I am sorry %s but" % first_name, caller.screen.text())
        caller.send(b"x")
        caller.until(b"Selection ")
        caller.send(b"3")
        caller.until(b"Now Returning To: ")
        caller.until(b"The Rezadi Example BBS")
        self.assertIn("Thank You For Using Roreraz Sysop Paging Door (R)", caller.screen.text())

    def assert_ends(self, door, caller, timeout=20):
        self.assertEqual(door.wait(timeout=timeout), 0)
        self.assertTrue(caller.drain(), "the line ends with the door")

    def test_a_caller_on_a_socket_pair_is_the_one_in_the_drop_file(self):
        line = self.launch("-u", "Ann Other", "-l", "Testville", "-n", "2", "-t", "30", self.bbs,
                           "--", "--speaker=none")
        caller = Caller(line.fileno())
        self.visit_refused_by_name(caller, "Ann")
        self.assert_ends(self.door, caller)
        lines = drop_lines(e2e.node1_file(self.root, "DOOR.SYS"))
        self.assertEqual(len(lines), 53, "52 CR LF lines")
        self.assertEqual([lines[0], lines[3], lines[9], lines[10], lines[18], lines[35]],
                         [b"COM1:", b"2", b"Ann Other", b"Testville", b"30", b"Ann Other"])

    def door_on_pipes(self):
        """The door with its caller on two pipes; returns the caller, whose
        descriptors are closed at clean-up unless the test closed them."""
        door_in, keys = os.pipe()
        screen, door_out = os.pipe()
        self.door = self.start(["-u", "Pat Piper", self.bbs, "--", "--speaker=none"], door_in, door_out)
        os.close(door_in)
        os.close(door_out)
        caller = Caller(screen, keys)
        self.addCleanup(lambda: [os.close(fd) for fd in (caller.read_fd, caller.write_fd) if fd is not None])
        return caller

    def test_a_caller_on_a_pair_of_pipes(self):
        caller = self.door_on_pipes()
        self.visit_refused_by_name(caller, "Pat")
        self.assert_ends(self.door, caller)

    def test_the_bbs_hanging_up_the_pipes_ends_the_door(self):
        caller = self.door_on_pipes()
        caller.until(b"Press Any Key To Continue")
        os.close(caller.write_fd)  # end of file on the door's standard input
        caller.write_fd = None
        self.assert_ends(self.door, caller)

    def door_on_a_pty(self):
        """The door as a forkpty BBS runs it: a new session whose controlling
        terminal is the pty, on standard input, output and error."""
        master, slave = os.openpty()
        self.door = self.start(["-u", "Tess Tty", self.bbs, "--", "--speaker=none"], slave, slave, stderr=slave,
                               start_new_session=True, preexec_fn=become_controlling_terminal)
        os.close(slave)
        return master

    def hang_up_as_a_bbs_does(self, how, master):
        """SIGHUP (or the master closed), SIGTERM after 5 s, SIGKILL after 5 s
        more. Returns the exit code, the seconds to it, the signals sent."""
        sent = []
        start = time.time()
        if how == "close":
            os.close(master)
        else:
            self.door.send_signal(signal.SIGHUP)
            sent.append("SIGHUP")
        for escalation in (signal.SIGTERM, signal.SIGKILL):
            try:
                return self.door.wait(timeout=5), time.time() - start, sent
            except subprocess.TimeoutExpired:
                self.door.send_signal(escalation)
                sent.append(escalation.name)
        return self.door.wait(), time.time() - start, sent

    def assert_waits(self, caller):
        """The door waits at a prompt as long as the caller does, silent."""
        caller.quiet_for(0.5)  # the rest of the screen, if any
        sent = caller.quiet_for(3.0)
        self.assertIsNotNone(sent, "the door left its prompt and ended (exit code %s)" % self.door.poll())
        self.assertEqual(sent, b"", "the door is silent while it waits")
        self.assertIsNone(self.door.poll(), "the door still waits")

    def test_a_door_on_a_pty_waits_at_each_prompt_and_ends_at_hang_up(self):
        for how in ("close", "SIGHUP"):
            with self.subTest(hang_up=how):
                master = self.door_on_a_pty()
                caller = Caller(master)
                try:
                    caller.until(b"Press Any Key To Continue")
                    self.assert_waits(caller)
                    caller.send(b"x")  # a key typed on the pty
                    caller.until(b"For Chat ! ")
                    caller.until(b"Press Any Key To Continue")
                    self.assert_waits(caller)
                    caller.send(b"x")
                    caller.until(b"Selection ")
                    caller.until(b"]")
                    self.assert_waits(caller)
                    caller.send(b"1")
                    caller.until(b"Press Any Key To Continue")
                    self.assertIn("Joe Caller", caller.screen.text())
                    code, seconds, sent = self.hang_up_as_a_bbs_does(how, master)
                    if how == "close":
                        master = None
                finally:
                    if master is not None:
                        os.close(master)
                self.assertEqual((code, sent), (0, [] if how == "close" else ["SIGHUP"]))
                self.assertLess(seconds, 2.0)

    def test_two_nodes_at_once_each_with_its_own_drop_file_and_console(self):
        # Node 2: a configuration of its own reading DOOR32.SYS from its own
        # directory, and a TriBBS node directory of its own.
        door = os.path.join(self.bbs, "door")
        with open(os.path.join(door, "REZADI.CFG"), "rb") as f:
            node1 = f.read()
        with open(os.path.join(door, "NODE2.CFG"), "wb") as f:
            f.write(node1.replace(b"GAP", b"DOOR32").replace(b"NODE1", b"NODE2"))
        os.makedirs(os.path.join(self.bbs, "TRIBBS", "NODE2"))
        subprocess.run([TRIBBS_DATA, "--drive=C:" + self.bbs, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE2"],
                       check=True, capture_output=True, env=self.env)

        ann_line = self.launch("-n", "1", "-u", "Ann One", self.bbs, "--", "--speaker=none")
        ann = Caller(ann_line.fileno())
        first = self.door
        line, theirs = socket.socketpair()
        self.second = self.start(["-n", "2", "-f", "NODE2.CFG", "-u", "Bob Two", "-T", "-b", "19200", self.bbs,
                                  "--", "--speaker=none"], theirs, theirs)
        theirs.close()
        bob = Caller(line.fileno())
        for caller in (ann, bob):
            caller.until(b"Press Any Key To Continue")
        for node in (1, 2):
            socket_path = os.path.join(self.run_dir, "rezadi", "node%d.sock" % node)
            e2e.wait_until(lambda: os.path.exists(socket_path), "node %d's console socket" % node)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.run_dir, "rezadi")).st_mode), 0o700)

        self.assertEqual(drop_lines(e2e.node1_file(self.root, "DOOR.SYS"))[9], b"Ann One")
        lines = drop_lines(os.path.join(door, "NODE2", "DOOR32.SYS"))
        self.assertEqual(lines, [b"2", b"0", b"19200", b"rezadi launch_door.sh", b"1", b"Bob Two", b"Bob Two",
                                 b"10", b"60", b"1", b"2", b""])
        for caller, name in ((ann, "Ann"), (bob, "Bob")):
            caller.send(b"x")
            caller.until(b"For Chat ! ")
            caller.until(b"Press Any Key To Continue")
            caller.send(b"x")
            caller.until(b"Selection ")
            caller.send(b"2")
            caller.until(b"AUTHORIZED USERS!")
            self.assertIn("I am sorry %s but" % name, caller.screen.text())
        for door_process, caller in ((first, ann), (self.second, bob)):
            caller.send(b"x")
            caller.until(b"Selection ")
            caller.send(b"3")
            caller.until(b"Now Returning To: ")
            self.assert_ends(door_process, caller)

    def test_the_console_directory_is_made_owner_only(self):
        sockets = os.path.join(self.root, "sockets", "rezadi")
        line = self.launch("-u", "Ann", "-c", os.path.join(sockets, "node1.sock"), self.bbs, "--", "--speaker=none")
        caller = Caller(line.fileno())
        caller.until(b"Press Any Key To Continue")
        e2e.wait_until(lambda: os.path.exists(os.path.join(sockets, "node1.sock")), "the console socket")
        self.assertEqual(stat.S_IMODE(os.stat(sockets).st_mode), 0o700)
        line.close()
        self.assertEqual(self.door.wait(timeout=20), 0)

    def test_a_telnet_connection_is_negotiated(self):
        caller = self.launch("-T", "-u", "Ann", self.bbs, "--", "--speaker=none")
        seen = e2e.Reader(caller).until(b"Press Any Key To Continue")
        self.assertTrue(seen.startswith(bytes([255, 251])), "IAC WILL first: %r" % seen[:12])
        caller.close()
        self.assertEqual(self.door.wait(timeout=20), 0)

    def test_a_name_with_a_line_break_cannot_shift_the_drop_file(self):
        caller = self.launch("-u", "Ann\r\n100", self.bbs, "--", "--speaker=none")
        e2e.read_until(caller, b"Press Any Key To Continue")
        caller.close()  # the caller hangs up at the title
        self.assertEqual(self.door.wait(timeout=20), 0)
        lines = drop_lines(e2e.node1_file(self.root, "DOOR.SYS"))
        self.assertEqual((len(lines), lines[9], lines[14]), (53, b"Ann100", b"10"))

    def test_bad_arguments_are_refused_before_any_door_runs(self):
        door = os.path.join(self.bbs, "door")
        with open(os.path.join(door, "WC.CFG"), "wb") as f:
            f.write(b"WC\r\nC:\\DOOR\\NODE1\r\n")
        with open(os.path.join(door, "D.CFG"), "wb") as f:
            f.write(b"GAP\r\nD:\\NODE1\r\n")
        cases = [(["-u", "Ann", "-t", "ten", self.bbs], "-t must be a number: ten"),
                 (["-u", "Ann"], "usage: launch_door.sh"), ([self.bbs], "usage: launch_door.sh"),
                 (["-u", "Ann", "-f", "NODE9.CFG", self.bbs], "no configuration " + door + "/NODE9.CFG"),
                 (["-u", "Ann", "-f", "WC.CFG", self.bbs], "WC.CFG names the BBS type 'WC'"),
                 (["-u", "Ann", "-f", "D.CFG", self.bbs], "D.CFG names drive D: for the drop file")]
        for args, message in cases:
            with self.subTest(args=args):
                open(self.stderr_path, "wb").close()
                caller = self.launch(*args)
                self.assertEqual(self.door.wait(timeout=10), 2)
                caller.settimeout(5)
                self.assertEqual(caller.recv(100), b"", "nothing on the caller's line")
                with open(self.stderr_path) as f:
                    self.assertIn(message, f.read())
        open(self.stderr_path, "wb").close()


if __name__ == "__main__":
    e2e.run_tests()
