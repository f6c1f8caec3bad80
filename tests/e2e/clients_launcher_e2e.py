"""examples/launch_door.sh as a stdio-door BBS runs it: the caller's socket
on standard input and output, DOOR.SYS written by the script before the
door starts. The caller's side of a whole visit, ending with exit code 0."""
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402

LAUNCHER = os.path.join(e2e.SOURCE_DIR, "examples", "launch_door.sh")


class StdioLauncher(e2e.ClientTest):
    uses_tmux = False

    def setUp(self):
        super().setUp()
        self.stderr_path = os.path.join(self.root, "door.stderr")
        open(self.stderr_path, "wb").close()

    def tearDown(self):
        with open(self.stderr_path, "rb") as f:
            said = f.read().decode(errors="replace")
        if said:
            print("the door's standard error:\n" + said, file=sys.stderr)
        super().tearDown()

    def launch(self, *args):
        caller, line = socket.socketpair()
        with open(self.stderr_path, "ab") as stderr:
            self.door = subprocess.Popen(["sh", LAUNCHER, "-r", os.path.abspath(e2e.REZADI)] + list(args),
                                         cwd=self.root, env=e2e.at_noon(self.env), stdin=line, stdout=line,
                                         stderr=stderr)
        line.close()
        return caller

    def test_whole_visit_of_a_caller_named_in_the_drop_file(self):
        e2e.gap_door(self.root)
        bbs = os.path.join(self.root, "bbs")
        caller = self.launch("-u", "Ann Other", "-l", "Testville", "-n", "2", "-t", "30", bbs,
                             "--", "--speaker=none")
        screen = e2e.Reader(caller)
        seen = screen.until(b"Press Any Key To Continue")
        self.assertIn(b"The Rezadi Example BBS", seen)
        self.assertTrue(seen.startswith(b"\x07\x1b[2J"), "the door's title comes first: %r" % seen[:40])
        caller.sendall(b"x")
        screen.until(b"For Chat ! ")
        screen.until(b"Press Any Key To Continue")
        caller.sendall(b"x")
        screen.until(b"Selection ")
        caller.sendall(b"2")
        # Ann is not on the authorized list: the refusal names her from DOOR.SYS.
        refusal = screen.until(b"Press Any Key To Continue")
        self.assertRegex(refusal, rb"I am sorry (\x1b\[[0-9;]*m)*Ann(\x1b\[[0-9;]*m)* but ")
        self.assertIn(b"AUTHORIZED USERS!", refusal)
        caller.sendall(b"x")
        screen.until(b"Selection ")
        caller.sendall(b"3")
        screen.until(b"Now Returning To: ")
        self.assertEqual(self.door.wait(timeout=20), 0)
        caller.settimeout(5)
        while caller.recv(4096):
            pass  # the rest of the closing screen, then end of file

        with open(os.path.join(bbs, "door", "DOOR.SYS"), "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(len(lines), 53, "52 CR LF lines")
        self.assertEqual([lines[0], lines[3], lines[9], lines[10], lines[18], lines[35]],
                         [b"COM1:", b"2", b"Ann Other", b"Testville", b"30", b"Ann Other"])

    def test_a_name_with_a_line_break_cannot_shift_the_drop_file(self):
        e2e.gap_door(self.root)
        bbs = os.path.join(self.root, "bbs")
        caller = self.launch("-u", "Ann\r\n100", bbs, "--", "--speaker=none")
        e2e.read_until(caller, b"Press Any Key To Continue")
        caller.close()  # the caller hangs up at the title
        self.assertEqual(self.door.wait(timeout=20), 0)
        with open(os.path.join(bbs, "door", "DOOR.SYS"), "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual((len(lines), lines[9], lines[14]), (53, b"Ann100", b"10"))

    def test_a_telnet_connection_is_negotiated(self):
        e2e.gap_door(self.root)
        caller = self.launch("-T", "-u", "Ann", os.path.join(self.root, "bbs"), "--", "--speaker=none")
        seen = e2e.Reader(caller).until(b"Press Any Key To Continue")
        self.assertTrue(seen.startswith(bytes([255, 251])), "IAC WILL first: %r" % seen[:12])
        caller.close()
        self.assertEqual(self.door.wait(timeout=20), 0)

    def test_bad_arguments_are_refused_before_any_door_runs(self):
        cases = [(["-u", "Ann", "-t", "ten", self.root], "-t must be a number: ten"),
                 (["-u", "Ann"], "usage: launch_door.sh"), ([self.root], "usage: launch_door.sh")]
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
