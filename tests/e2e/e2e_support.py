"""Shared pieces of the end-to-end tests: a door tree in a temporary
directory, a door process with a socket-pair caller, real clients under a
tmux of the test's own, and the check that nothing a test started outlives it."""
import atexit
import ctypes
import glob
import os
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

REZADI = os.environ.get("REZADI", "build/tools/rezadi")
SOURCE_DIR = os.environ.get("SOURCE_DIR", ".")


def example_tree():
    """A copy of the example BBS in a new temporary directory; returns its path."""
    root = tempfile.mkdtemp(prefix="rezadi-e2e-")
    shutil.copytree(os.path.join(SOURCE_DIR, "examples", "bbs"), os.path.join(root, "bbs"))
    return root


def start_door(root, args, caller=True, line_suffix="", **popen):
    """Starts rezadi in the example door directory with the caller on a
    socket pair as fd:N of COM1 and COM2 (line_suffix goes after the
    endpoint, e.g. ",irq=5"). Returns (process, caller socket or None)."""
    door_dir = os.path.join(root, "bbs", "door")
    ours = None
    pass_fds = ()
    line = []
    if caller:
        ours, theirs = socket.socketpair()
        os.set_inheritable(theirs.fileno(), True)
        line = ["--com%d=fd:%d%s" % (n, theirs.fileno(), line_suffix) for n in (1, 2)]
        pass_fds = (theirs.fileno(),)
    cmd = [REZADI, "--drive=C:" + os.path.join(root, "bbs")] + line + args
    proc = subprocess.Popen(cmd, cwd=door_dir, pass_fds=pass_fds, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **popen)
    if caller:
        theirs.close()
    return proc, ours


def read_until(sock, needle, timeout=10.0):
    """Reads from sock until needle (bytes) has arrived; returns all bytes read."""
    sock.settimeout(0.2)
    data = b""
    end = time.time() + timeout
    while needle not in data:
        if time.time() > end:
            raise AssertionError("timed out waiting for %r; got %r" % (needle, data[-400:]))
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            continue
        if not chunk:
            raise AssertionError("connection closed waiting for %r; got %r" % (needle, data[-400:]))
        data += chunk
    return data



class Reader:
    """The caller's side of a socket read screen by screen: until() returns
    the bytes up to and including the needle and keeps what came after it."""

    def __init__(self, sock):
        self.sock = sock
        self.pending = b""

    def until(self, needle, timeout=20.0):
        self.sock.settimeout(0.2)
        end = time.time() + timeout
        while needle not in self.pending:
            if time.time() > end:
                raise AssertionError("timed out waiting for %r; got %r" % (needle, self.pending[-400:]))
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                raise AssertionError("connection closed waiting for %r; got %r" % (needle, self.pending[-400:]))
            self.pending += chunk
        end = self.pending.index(needle) + len(needle)
        taken, self.pending = self.pending[:end], self.pending[end:]
        return taken

# --- real clients: door configuration, tmux, clean-up, summary -------------

CP437_CALLER = ["luit", "-encoding", "CP437", "--"]  # a caller's terminal that shows code page 437


def door_argv(root, args):
    """The rezadi command line for the example tree under root."""
    return [REZADI, "--drive=C:" + os.path.join(root, "bbs")] + list(args)


NOON = "@2026-12-22 12:00:00"
_faketime_keeper = None


def _die_with_parent():
    """In a child before exec: SIGKILL when the test process ends, however it ends."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _faketime_shared(library):
    """The names of one libfaketime semaphore and shared memory for every
    faked process of this test run. Left to itself each faked process that
    finds none makes its own and removes it as it exits, while the children
    it started go on naming it, so a child that starts after that dies at
    once (libfaketime exits 1 when it cannot open them). A keeper process
    holds ours for the whole run; at exit it is killed and they are removed."""
    global _faketime_keeper
    if _faketime_keeper is None:
        keeper = subprocess.Popen(["sleep", "infinity"], env=dict(os.environ, LD_PRELOAD=library, FAKETIME=NOON),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=_die_with_parent)
        names = ("/faketime_sem_%d" % keeper.pid, "/faketime_shm_%d" % keeper.pid)
        files = ("/dev/shm/sem.faketime_sem_%d" % keeper.pid, "/dev/shm/faketime_shm_%d" % keeper.pid)
        wait_until(lambda: all(os.path.exists(f) for f in files), "libfaketime's shared memory", timeout=5)

        def end():
            keeper.kill()
            keeper.wait()
            for f in files:
                if os.path.exists(f):
                    os.unlink(f)
        atexit.register(end)
        _faketime_keeper = " ".join(names)
    return _faketime_keeper


def at_noon(env):
    """env with the door's clock started at noon (libfaketime preloaded, as
    the faketime command does, but without its extra parent process): inside
    the example's office hours whenever the test runs."""
    env = dict(env)
    found = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not found:
        raise AssertionError("libfaketime is not installed (Debian package faketime)")
    env["LD_PRELOAD"] = found[0]
    env["FAKETIME"] = NOON
    env["FAKETIME_SHARED"] = _faketime_shared(found[0])
    # A sanitizer build's runtime then no longer comes first.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    return env


def edit_lines(path, changes):
    """Replaces lines of a CR LF text file: changes maps 0-based index to bytes."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    for index, value in changes.items():
        lines[index] = value
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def node1_file(root, name):
    """A file of node 1's drop directory in the example tree (C:\\DOOR\\NODE1)."""
    return os.path.join(root, "bbs", "door", "NODE1", name)


def remote_caller_files(root, speed=38400, driver=b"FOSSIL"):
    """The example's GAP door with DOOR.SYS putting the caller on COM1 at
    the given speed, through the FOSSIL or the UART driver (line 6)."""
    edit_lines(os.path.join(root, "bbs", "door", "REZADI.CFG"), {5: driver})
    edit_lines(node1_file(root, "DOOR.SYS"), {0: b"COM1:", 1: str(speed).encode()})


def listening_port(proc, timeout=10.0):
    """The port of a door started with --com1=listen:127.0.0.1:0, from the
    "listening on HOST:PORT" line on its standard error."""
    end = time.time() + timeout
    os.set_blocking(proc.stderr.fileno(), False)
    text = b""
    while time.time() < end:
        chunk = proc.stderr.read()
        if chunk:
            text += chunk
            for line in text.decode(errors="replace").splitlines():
                if line.startswith("listening on 127.0.0.1:"):
                    return int(line.rsplit(":", 1)[1])
        elif proc.poll() is not None:
            break
        time.sleep(0.02)
    raise AssertionError("no 'listening on' line from the door: %r" % text)


def wait_until(condition, what, timeout=20.0):
    end = time.time() + timeout
    while not condition():
        if time.time() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


class Tmux:
    """A tmux server of our own (socket in a test directory): one session
    per terminal, each of the given size. close() ends it and its panes."""

    def __init__(self, directory, env=None):
        self.socket = os.path.join(directory, "tmux.socket")
        # Read by the server as it starts, so a pane whose program ends at
        # once is kept too: a later set-option could find its session gone.
        self.config = os.path.join(directory, "tmux.conf")
        with open(self.config, "w") as f:
            f.write("set-option -g remain-on-exit on\n")
        self.env = env

    def run(self, *args):
        done = subprocess.run(["tmux", "-S", self.socket, "-f", self.config] + list(args),
                              capture_output=True, text=True, env=self.env)
        if done.returncode != 0:
            raise AssertionError("tmux %s: exit %d: %s" % (" ".join(args), done.returncode, done.stderr.strip()))
        return done.stdout

    def start(self, name, argv, cols=80, rows=25):
        self.run("new-session", "-d", "-s", name, "-x", str(cols), "-y", str(rows),
                 " ".join(shlex.quote(a) for a in argv))

    def rows(self, name):
        """The visible rows of the session's pane, trailing blanks cut."""
        return [r.rstrip() for r in self.run("capture-pane", "-p", "-t", name).split("\n")]

    def keys(self, name, *keys):
        self.run("send-keys", "-t", name, *keys)

    def wait_for(self, name, text, timeout=20.0):
        end = time.time() + timeout
        while time.time() < end:
            shown = "\n".join(self.rows(name))
            if text in shown:
                return shown
            time.sleep(0.05)
        raise AssertionError("%s never showed %r; it shows:\n%s" % (name, text, "\n".join(self.rows(name))))

    def ended(self, name):
        """Whether the session's program has exited (its pane is kept)."""
        return self.run("display-message", "-p", "-t", name, "#{pane_dead}").strip() == "1"

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True, env=self.env)


def page_answered_from_the_console(tmux, chat=None):
    """Telnet's screen in tmux session "caller" is at the title, the door's
    console attached in session "sysop". The caller goes to the menu and
    pages; the sysop answers with F10 (it takes effect at the menu's key
    wait, once the page's tune is over); chat is (sysop's words, caller's
    words) to exchange, if any; ESC ends the chat, back at the menu."""
    tmux.keys("caller", "x")
    tmux.wait_for("caller", "For Chat !")
    tmux.keys("caller", "x")
    # The menu's arrows are control bytes to a Unix terminal, which draws
    # nothing for them.
    menu = tmux.wait_for("caller", "Selection [── 1,2,3")
    if "Page Sam Sysop Available!" not in menu:
        raise AssertionError("the caller may not page:\n" + menu)
    tmux.keys("caller", "2")
    tmux.wait_for("caller", "like to do that?  (N/y)")
    tmux.keys("caller", "y")
    tmux.wait_for("caller", "Press the F10 key to drop to the chat mode.")
    tmux.wait_for("sysop", "Paging Sam Sysop")
    tmux.keys("sysop", "F10")
    tmux.wait_for("caller", "[ Chat Mode ]", timeout=60)
    if chat:
        tmux.keys("sysop", chat[0])
        tmux.wait_for("caller", chat[0])
        tmux.keys("caller", chat[1])
        tmux.wait_for("sysop", chat[1])
    tmux.keys("sysop", "Escape")
    tmux.wait_for("caller", "Selection [── 1,2,3")


def tagged_env(tag):
    """The environment for everything a test starts, marked so that
    leftovers() finds any process that outlives the test."""
    env = dict(os.environ)
    env["REZADI_E2E_TAG"] = tag
    return env


_GUARD = r"""
import os, signal, sys, time
test, marker = int(sys.argv[1]), ("REZADI_E2E_TAG=" + sys.argv[2]).encode()
while os.path.exists("/proc/%d" % test):
    time.sleep(0.5)
for pid in os.listdir("/proc"):
    try:
        with open("/proc/%s/environ" % pid, "rb") as f:
            if marker in f.read().split(b"\0"):
                os.kill(int(pid), signal.SIGKILL)
    except (OSError, ValueError):
        pass
"""


def guard(tag):
    """A watcher that kills every process carrying the tag once this test
    process is gone without its clean-up (a ctest timeout kills it). It does
    not carry the tag itself; stop it with .kill() after the clean-up."""
    env = dict(os.environ)
    env.pop("REZADI_E2E_TAG", None)
    return subprocess.Popen([sys.executable, "-c", _GUARD, str(os.getpid()), tag], env=env,
                            stdin=subprocess.DEVNULL, start_new_session=True)


def leftovers(tag, grace=3.0):
    """Pids of processes still carrying the tag after a grace period."""
    marker = ("REZADI_E2E_TAG=" + tag).encode()
    end = time.time() + grace
    while True:
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or int(pid) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if marker in f.read().split(b"\0"):
                        found.append(int(pid))
            except OSError:
                continue
        if not found or time.time() > end:
            return found
        time.sleep(0.1)


def run_tests():
    """Runs the calling script's unittest cases and prints "N passed, M failed"."""
    import unittest
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules["__main__"])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len({getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors})
    passed = result.testsRun - failed - len(result.skipped)
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


class ClientTest(unittest.TestCase):
    """A door run with real clients: its own copy of the example tree, every
    process it starts tagged, and nothing of it left behind afterwards."""
    uses_tmux = True
    helpers = ()  # names of attributes holding more processes than the door

    def setUp(self):
        self.root = example_tree()
        self.tag = uuid.uuid4().hex
        self.env = tagged_env(self.tag)
        watcher = guard(self.tag)
        self.addCleanup(watcher.wait)
        self.addCleanup(watcher.kill)
        self.tmux = Tmux(self.root, self.env) if self.uses_tmux else None
        self.door = None
        for name in self.helpers:
            setattr(self, name, None)

    def tearDown(self):
        if self.tmux:
            self.tmux.close()
        for proc in [self.door] + [getattr(self, name) for name in self.helpers]:
            if proc and proc.poll() is None:
                proc.kill()
            if proc:
                proc.wait()
        self.assertEqual(leftovers(self.tag), [], "processes left behind")
        shutil.rmtree(self.root, ignore_errors=True)
