"""rezadi's command line as a BBS or a sysop types it: the door answers a
missing configuration path itself, a bad machine option is one line and exit
code 2, and a console socket that a running door listens on is never taken
over."""
import os
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import REZADI, ClientTest, run_tests, start_door, wait_until  # noqa: E402

# The fatal line's first byte is code page 437's small square, raw or as UTF-8.
NO_CONFIG = "ERROR: Config file name not specified on command line!"


def rezadi(*args, **popen):
    p = subprocess.run([REZADI] + list(args), stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                       **popen)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


class CommandLine(ClientTest):
    uses_tmux = False

    def test_the_door_answers_a_missing_configuration_path(self):
        for args in ([], ["--com1=none"], ["--com1=none", "--speaker=none", "--"]):
            with self.subTest(args=args):
                code, out, err = rezadi(*args, env=self.env, cwd=self.root)
                self.assertEqual(code, 1, err)
                self.assertIn(NO_CONFIG, err)
                self.assertNotIn("usage", out + err)

    def test_a_bad_option_is_one_line_and_exit_code_2(self):
        for option in ("--snapshot=", "--console=", "--com1=", "--speaker=", "--drive=", "--adapter=",
                       "--snapshot", "--bogus=1", "--com5=none"):
            with self.subTest(option=option):
                code, out, err = rezadi(option, "REZADI.CFG", "LOCAL", env=self.env, cwd=self.root)
                self.assertEqual(code, 2, err)
                self.assertEqual(out, "")
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertTrue(err.startswith("rezadi: "), err)

    def test_help_shows_the_usage(self):
        code, out, err = rezadi("--help", env=self.env)
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("usage: rezadi [MACHINE OPTION]... [CONFIG [LOCAL]]"), out)


class ConsoleSocket(ClientTest):
    uses_tmux = False
    helpers = ("second",)

    def setUp(self):
        super().setUp()
        self.sockets = tempfile.mkdtemp(prefix="rezadi-sockets-", dir=self.root)

    def local_door(self, path):
        door, _ = start_door(self.root, ["--console=unix:" + path, "--com1=none", "REZADI.CFG", "LOCAL"],
                             caller=False, env=self.env)
        return door

    def shows_the_logon(self, path):
        seen = b""
        try:
            with socket.socket(socket.AF_UNIX) as s:
                s.settimeout(10)
                s.connect(path)
                while b"Please enter your name" not in seen:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    seen += chunk
        except OSError:
            return False
        return b"Please enter your name" in seen

    def test_a_live_socket_is_never_replaced(self):
        path = os.path.join(self.sockets, "node1.sock")
        self.door = self.local_door(path)
        wait_until(lambda: os.path.exists(path), "the first door's socket")
        inode = os.stat(path).st_ino
        self.second = self.local_door(path)
        _, err = self.second.communicate(timeout=30)
        self.assertEqual(self.second.returncode, 2, err)
        self.assertEqual(err.decode(), "rezadi: console socket %s is in use by a running door\n" % path)
        self.assertEqual(os.stat(path).st_ino, inode)
        self.assertIsNone(self.door.poll(), "the first door ended")
        self.assertTrue(self.shows_the_logon(path), "the first door's console is out of reach")
        self.door.terminate()
        self.assertEqual(self.door.wait(timeout=15), 0)
        self.assertFalse(os.path.exists(path))

    def test_a_stale_socket_is_replaced(self):
        path = os.path.join(self.sockets, "node1.sock")
        stale = socket.socket(socket.AF_UNIX)
        stale.bind(path)
        stale.close()  # the file stays, nobody listens
        self.door = self.local_door(path)
        wait_until(lambda: self.door.poll() is not None or self.shows_the_logon(path), "the door's console")
        self.assertIsNone(self.door.poll(), self.door.stderr.read().decode() if self.door.poll() else "")
        self.door.terminate()
        self.assertEqual(self.door.wait(timeout=15), 0)


if __name__ == "__main__":
    run_tests()
