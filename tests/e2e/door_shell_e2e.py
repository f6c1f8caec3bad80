"""Alt+D in a real terminal (tmux), with the tty console and with a unix:
console and rezadi --attach: the sysop's shell runs on the terminal in its
normal mode below the door's "Type EXIT" line, after EXIT the door's screen
comes back and the door goes on; a shell whose sysop detaches is ended and the
door goes on."""
import os
import shlex
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402


class DosShell(unittest.TestCase):
    def setUp(self):
        if not shutil.which("tmux"):
            self.skipTest("tmux is not installed")
        self.root = e2e.example_tree()
        self.socket = os.path.join(self.root, "tmux.socket")
        self.session = "door"

    def tearDown(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.root, ignore_errors=True)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=True, capture_output=True,
                              text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.session)

    def wait_for(self, text, timeout=20.0):
        end = time.time() + timeout
        while time.time() < end:
            shown = self.screen()
            if text in shown:
                return shown
            time.sleep(0.1)
        self.fail("timed out waiting for %r; the terminal shows:\n%s" % (text, self.screen()))

    def keys(self, *keys):
        self.tmux("send-keys", "-t", self.session, *keys)

    def terminal(self, *command):
        """The sysop's terminal, 80 x 25, running command."""
        self.tmux("new-session", "-d", "-s", self.session, "-x", "80", "-y", "25", "env", "TERM=xterm", *command)

    def log_on_and_drop_to_dos(self):
        """Logs a local caller on and presses Alt+D at the title: the shell
        starts right below the door's line."""
        self.wait_for("Please enter your name")
        self.keys("John Smith", "Enter")
        self.wait_for("Press Any Key To Continue")
        self.keys("M-d")
        shown = self.wait_for("sysop-shell$")
        self.assertEqual(shown.splitlines()[:2], ["Type EXIT to return to the door.....", "sysop-shell$"])

    def test_shell_runs_on_the_terminal_and_the_door_comes_back(self):
        bbs = os.path.join(self.root, "bbs")
        door = [os.path.abspath(e2e.REZADI), "--console=tty", "--speaker=none", "--com1=none",
                "--drive=C:" + bbs, "REZADI.CFG", "LOCAL"]
        command = "cd %s && %s; echo door-exit=$?; sleep 60" % (
            shlex.quote(os.path.join(bbs, "door")), " ".join(shlex.quote(a) for a in door))
        self.terminal("SHELL=/bin/sh", "PS1=sysop-shell$ ", "sh", "-c", command)
        self.log_on_and_drop_to_dos()
        self.keys("echo h''i from the shell; exit", "Enter")
        shown = self.wait_for("Compile Date")
        self.assertIn("Press Any Key To Continue", shown)
        self.assertNotIn("sysop-shell$", shown)

        self.keys("F9")
        self.wait_for("door-exit=0")

    def test_shell_on_an_attached_console_and_a_detach_inside_it(self):
        bbs = os.path.join(self.root, "bbs")
        path = os.path.join(self.root, "node1.sock")
        door = subprocess.Popen([os.path.abspath(e2e.REZADI), "--console=unix:" + path, "--speaker=none",
                                 "--com1=none", "--drive=C:" + bbs, "REZADI.CFG", "LOCAL"],
                                cwd=os.path.join(bbs, "door"), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, SHELL="/bin/sh", PS1="sysop-shell$ "))
        try:
            e2e.wait_until(lambda: os.path.exists(path), "the console socket")
            attach = "%s --attach=%s" % (shlex.quote(os.path.abspath(e2e.REZADI)), shlex.quote(path))
            self.terminal("sh", "-c", attach + "; sleep 60")
            self.log_on_and_drop_to_dos()
            self.keys("exit", "Enter")
            self.wait_for("Compile Date")

            # The sysop leaves in the shell: the shell ends, the door goes on.
            self.keys("M-d")
            self.wait_for("sysop-shell$")
            self.keys("C-]", "q")
            e2e.wait_until(lambda: self.shells_of(door.pid) == [], "the shell to end", timeout=10)
            self.assertIsNone(door.poll(), "the door ended with the shell")
            self.tmux("kill-server")
            self.terminal("sh", "-c", attach + "; sleep 60")
            self.wait_for("Compile Date")
            self.keys("F9")
            self.assertEqual(door.wait(timeout=15), 0)
        finally:
            if door.poll() is None:
                door.kill()
            door.wait()

    @staticmethod
    def shells_of(pid):
        """The children of process pid."""
        children = []
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue
            if int(fields[1]) == pid and fields[0] != "Z":
                children.append(int(entry))
        return children


if __name__ == "__main__":
    unittest.main()
