"""The unix: sysop console with the rezadi --attach client, seen through tmux."""
import os
import pty
import socket
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(__file__))
from e2e_support import REZADI, example_tree, start_door  # noqa: E402

SESSION = "rezadi-e2e-%d" % os.getpid()


def tmux(*args):
    return subprocess.run(["tmux", "-L", SESSION] + list(args), check=True, capture_output=True,
                          text=True).stdout


def screen():
    return tmux("capture-pane", "-p", "-t", SESSION)


def wait_screen(needle, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        text = screen()
        if needle in text:
            return text
        time.sleep(0.05)
    raise AssertionError("never saw %r on the attached screen:\n%s" % (needle, screen()))


def attach(path):
    tmux("new-session", "-d", "-s", SESSION, "-x", "80", "-y", "25", REZADI + " --attach=" + path)


def wait_for(condition, timeout=10.0):
    end = time.time() + timeout
    while not condition():
        if time.time() > end:
            raise AssertionError("timed out")
        time.sleep(0.05)


def attached_terminal_is_restored(path):
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    client = subprocess.Popen([REZADI, "--attach=" + path], stdin=slave, stdout=slave, stderr=slave)
    time.sleep(0.5)
    os.write(master, b"\x1dq")
    client.wait(timeout=10)
    after = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)
    return before == after


def other_user_is_refused(path):
    if os.geteuid() != 0:
        return True  # only root can become another user here
    pid = os.fork()
    if pid == 0:
        try:
            os.setgid(65534)
            os.setuid(65534)
            s = socket.socket(socket.AF_UNIX)
            s.connect(path)
            s.settimeout(5)
            data = s.recv(200)
            os._exit(0 if b"another user" in data or not data else 1)
        except OSError:
            os._exit(0)  # the socket's mode already keeps other users out
    _, status = os.waitpid(pid, 0)
    return os.WEXITSTATUS(status) == 0


def main():
    root = example_tree()
    private = tempfile.mkdtemp(prefix="rezadi-console-")
    path = os.path.join(private, "node1.sock")
    door, _ = start_door(root, ["--console=unix:" + path, "--com1=none", "REZADI.CFG", "LOCAL"],
                         caller=False)
    try:
        wait_for(lambda: os.path.exists(path))
        assert oct(os.stat(path).st_mode & 0o777) == oct(0o600), "socket is not owner-only"
        attach(path)
        wait_screen("Please enter your name:")
        tmux("send-keys", "-t", SESSION, "Sam Caller", "Enter")
        text = wait_screen("Time Left:  60")
        assert "Sam Caller" in text.splitlines()[23], text
        assert "(LOCAL)" in text.splitlines()[24], text

        tmux("send-keys", "-t", SESSION, "F7")
        wait_screen("Time Left:  65")

        second = socket.socket(socket.AF_UNIX)
        second.connect(path)
        second.settimeout(5)
        assert b"another sysop is attached" in second.recv(200)
        second.close()
        assert other_user_is_refused(path)

        tmux("send-keys", "-t", SESSION, "C-]", "q")
        wait_for(lambda: subprocess.run(["tmux", "-L", SESSION, "has-session"],
                                        capture_output=True).returncode != 0)
        assert door.poll() is None, "the door ended when the sysop detached"

        assert attached_terminal_is_restored(path)

        attach(path)
        wait_screen("Time Left:  65")  # a full paint on re-attach
        tmux("send-keys", "-t", SESSION, "F9")
        assert door.wait(timeout=15) == 0
        wait_for(lambda: not os.path.exists(path))
    finally:
        subprocess.run(["tmux", "-L", SESSION, "kill-server"], capture_output=True)
        if door.poll() is None:
            door.kill()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
