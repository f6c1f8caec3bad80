"""Whole-program figures of the built rezadi with its real host back ends,
each with its goal and its anchor (a figure of the same run that the goal is
measured against):

  start-up to the title's key wait, beside the start of /bin/true;
  CPU and wake-ups a second while a telnet caller sits at the main menu;
  a 10 MB title file shown to a TCP caller through the FOSSIL and through the
  door's own UART driver (from the caller's Nonstop answer to the key prompt
  after the file), beside socat sending the same file over the same kind of
  socket;
  a 100-key paste into split chat from the caller's socket and from the
  sysop's console socket, each key from its write to its echo at the
  caller's socket, beside single keys;
  the largest resident set of all these runs.

Medians of REPS runs. usage: door_program_bench.py REZADI REPS [IDLE_SECONDS]"""
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

REZADI = os.path.realpath(sys.argv[1])
REPS = int(sys.argv[2])
IDLE_SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from e2e_support import at_noon, edit_lines  # noqa: E402
TITLE_BYTES = 10 * 1024 * 1024
KEY_PROMPT = b"Press Any Key To Continue"
MORE = b"<N>onstop"
F10, ESC = b"\x1b[21~", b"\x1b"
# Three lines of chat, short of the line's width, so nothing wraps.
PASTE = b"\r".join(bytes(b"abcdefghijklmnopqrstuvwxyz"[(i * 7 + n) % 26] for n in range(33)) for i in range(3))
BLOCKING = {7, 23, 35, 230, 232, 270, 271, 281}  # poll select nanosleep clock_nanosleep epoll_wait pselect6 ppoll epoll_pwait

rows = []
max_rss_kb = [0]


def row(name, value, unit, note=""):
    rows.append("%-58s %10.3f %-4s %s" % ("door_program/" + name, value, unit, note))


def tree(driver=b"FOSSIL", title=None):
    """A copy of the example board with the caller on COM1 at 38400 bit/s
    through the given driver (FOSSIL, or an interrupt line for the UART)."""
    root = tempfile.mkdtemp(prefix="rezadi-bench-")
    shutil.copytree(os.path.join(SOURCE, "examples", "bbs"), os.path.join(root, "bbs"))
    door = os.path.join(root, "bbs", "door")
    edit_lines(os.path.join(door, "REZADI.CFG"), {5: driver})
    edit_lines(os.path.join(door, "NODE1", "DOOR.SYS"), {0: b"COM1:", 1: b"38400"})
    if title is not None:
        with open(os.path.join(door, "REZADI.ANS"), "wb") as f:
            f.write(title)
    return root


def tcp_pair():
    """Two ends of a loopback TCP connection, as a BBS hands one to a door."""
    with socket.create_server(("127.0.0.1", 0)) as server:
        client = socket.create_connection(server.getsockname())
        door, _ = server.accept()
    return client, door


def start(root, door_sock, console="none", suffix="", env=None):
    fd = door_sock.fileno()
    os.set_inheritable(fd, True)
    cmd = [REZADI, "--console=" + console, "--speaker=none", "--drive=C:" + os.path.join(root, "bbs"),
           "--com1=fd:%d%s" % (fd, suffix), "REZADI.CFG"]
    proc = subprocess.Popen(cmd, cwd=os.path.join(root, "bbs", "door"), pass_fds=(fd,), env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    door_sock.close()
    return proc


def finish(proc):
    """Ends the door and notes its largest resident set."""
    try:
        with open("/proc/%d/status" % proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    max_rss_kb[0] = max(max_rss_kb[0], int(line.split()[1]))
    except OSError:
        pass
    if proc.poll() is None:
        proc.terminate()
    proc.wait(timeout=20)


def waiting(pid):
    """The process sleeps in a blocking wait (its key wait)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            if f.read().rsplit(")", 1)[1].split()[0] != "S":
                return False
        with open("/proc/%d/syscall" % pid) as f:
            return int(f.read().split()[0]) in BLOCKING
    except (OSError, ValueError):
        return False


def cpu_seconds(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def switches(pid):
    n = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                n += int(line.split()[1])
    return n


class Caller:
    """The caller's socket, read in large blocks."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = bytearray(1 << 20)
        self.tail = b""

    def until(self, needle, timeout=60.0):
        """Reads until needle arrives; returns how many bytes that took."""
        self.sock.settimeout(timeout)
        view = memoryview(self.buffer)
        got = 0
        while True:
            n = self.sock.recv_into(view)
            if n == 0:
                raise SystemExit("door_program: the door hung up waiting for %r" % needle)
            got += n
            data = self.tail + bytes(view[:n])
            if needle in data:
                self.tail = b""
                return got
            self.tail = data[-len(needle):]

    def discard(self, seconds=0.05):
        """Whatever else the door sends within a moment."""
        self.sock.settimeout(seconds)
        try:
            while self.sock.recv_into(self.buffer):
                pass
        except socket.timeout:
            pass


def startup():
    """Milliseconds from the start of the process to its wait at the title
    for a telnet caller's key."""
    ours, anchor = [], []
    root = tree()
    try:
        for _ in range(REPS):
            client, door = tcp_pair()
            begin = time.perf_counter()
            proc = start(root, door, suffix=",telnet")
            caller = Caller(client)
            caller.until(KEY_PROMPT)
            while not waiting(proc.pid):
                if proc.poll() is not None:
                    raise SystemExit("door_program: the door ended before its key wait")
            ours.append((time.perf_counter() - begin) * 1000)
            finish(proc)
            client.close()
            begin = time.perf_counter()
            subprocess.run(["/bin/true"])
            anchor.append((time.perf_counter() - begin) * 1000)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    true = statistics.median(anchor)
    row("start_to_title_key_wait", statistics.median(ours), "ms", "goal < 10; anchor /bin/true %.3f ms" % true)


def menu_idle():
    """CPU and wake-ups over IDLE_SECONDS while a telnet caller sits at the
    main menu (the door's clock at noon, inside the example's office hours,
    so the menu follows the title)."""
    try:
        env = at_noon(os.environ)
    except AssertionError as missing:
        row("menu_idle_cpu", float("nan"), "%", "not measured: %s" % missing)
        return
    cpus, wakes = [], []
    root = tree()
    try:
        for _ in range(REPS):
            client, door = tcp_pair()
            proc = start(root, door, suffix=",telnet", env=env)
            caller = Caller(client)
            for screen in range(2):  # the title, then the office hours
                caller.until(KEY_PROMPT)
                client.sendall(b" ")
            caller.until(b"Selection ")
            while not waiting(proc.pid):
                time.sleep(0.001)
            c0, s0 = cpu_seconds(proc.pid), switches(proc.pid)
            time.sleep(IDLE_SECONDS)
            cpus.append((cpu_seconds(proc.pid) - c0) / IDLE_SECONDS * 100)
            wakes.append((switches(proc.pid) - s0) / IDLE_SECONDS)
            finish(proc)
            client.close()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    row("menu_idle_cpu", statistics.median(cpus), "%", "goal <= 0.2 of one core")
    row("menu_idle_wakeups", statistics.median(wakes), "1/s", "goal <= 5 (the door looks at the time once a second)")


def title_file():
    line = b"\x1b[0;1;33;40mRoreraz \x1b[0;37;44m Paging \xcd\xcd\xcd\xcd \x1b[0;36;40mService\r\n"
    return (line * (TITLE_BYTES // len(line) + 1))[:TITLE_BYTES]


def door_throughput(driver, title):
    root = tree(driver, title)
    try:
        client, door = tcp_pair()
        proc = start(root, door)
        caller = Caller(client)
        caller.until(MORE)
        client.sendall(b"N")
        begin = time.perf_counter()
        got = caller.until(KEY_PROMPT)
        took = time.perf_counter() - begin
        finish(proc)
        client.close()
        return got / took / 1e6
    finally:
        shutil.rmtree(root, ignore_errors=True)


def socat_throughput(path):
    with socket.create_server(("127.0.0.1", 0)) as server:
        port = server.getsockname()[1]
        proc = subprocess.Popen(["socat", "-u", "OPEN:" + path, "TCP:127.0.0.1:%d" % port],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        conn, _ = server.accept()
    view = memoryview(bytearray(1 << 20))
    got = conn.recv_into(view)
    begin = time.perf_counter()
    while True:
        n = conn.recv_into(view)
        if n == 0:
            break
        got += n
    took = time.perf_counter() - begin
    conn.close()
    proc.wait()
    return got / took / 1e6


def throughput():
    """MB/s of the title file: the door showing it through outChar and the
    local emulator to a TCP caller, and socat sending it."""
    title = title_file()
    fossil, uart, anchor = [], [], []
    with tempfile.TemporaryDirectory(prefix="rezadi-bench-") as scratch:
        path = os.path.join(scratch, "REZADI.ANS")
        with open(path, "wb") as f:
            f.write(title)
        for _ in range(REPS):
            fossil.append(door_throughput(b"FOSSIL", title))
            uart.append(door_throughput(b"0", title))
            if shutil.which("socat"):
                anchor.append(socat_throughput(path))
    socat = statistics.median(anchor) if anchor else float("nan")
    row("title_10MB_fossil_to_socket", statistics.median(fossil), "MB/s",
        "goal >= 50 and >= 1/16 of socat (%.1f)" % (socat / 16))
    row("title_10MB_uart_to_socket", statistics.median(uart), "MB/s", "goal >= 25")
    row("title_10MB_socat_to_socket", socat, "MB/s", "anchor: the same file sent by socat")


class Echoes:
    """The caller's side of split chat: the printable bytes the door sends
    (ANSI sequences taken out), each with the time its block arrived."""

    def __init__(self, sock):
        self.sock = sock
        self.state = 0

    def wait(self, count, timeout=30.0):
        times = []
        self.sock.settimeout(timeout)
        while len(times) < count:
            chunk = self.sock.recv(65536)
            now = time.perf_counter()
            if not chunk:
                raise SystemExit("door_program: the door hung up in chat")
            for c in chunk:
                if self.state == 1:
                    self.state = 2 if c == 0x5B else 0
                elif self.state == 2:
                    if not (0x30 <= c <= 0x39 or c == 0x3B):
                        self.state = 0
                elif c == 0x1B:
                    self.state = 1
                elif 0x21 <= c <= 0x7E:
                    times.append(now)
        return times


class ChatDoor:
    """A door with a TCP caller and an attached console, entering and
    leaving split chat at the title's key wait."""

    def __init__(self, driver):
        self.root = tree(driver)
        path = os.path.join(self.root, "console.sock")
        client, door = tcp_pair()
        self.proc = start(self.root, door, console="unix:" + path)
        self.caller = client
        self.reader = Caller(client)
        self.reader.until(KEY_PROMPT)
        end = time.time() + 20
        while not os.path.exists(path):
            if time.time() > end:
                raise SystemExit("door_program: no console socket")
            time.sleep(0.01)
        self.sysop = socket.socket(socket.AF_UNIX)
        self.sysop.connect(path)
        threading.Thread(target=self._drain, daemon=True).start()
        self.echoes = Echoes(client)

    def _drain(self):
        try:
            while self.sysop.recv(1 << 16):
                pass
        except OSError:
            pass

    def enter(self):
        self.sysop.sendall(F10)
        self.reader.until(b"Chat Mode ")
        self.reader.discard()  # the rest of the frame

    def leave(self):
        self.sysop.sendall(ESC)
        self.reader.until(KEY_PROMPT)

    def close(self):
        finish(self.proc)
        self.sysop.close()
        self.caller.close()
        shutil.rmtree(self.root, ignore_errors=True)


def median_p99(values):
    values = sorted(values)
    return statistics.median(values), values[min(len(values) - 1, len(values) * 99 // 100)]


def key_latency(driver):
    """Milliseconds from a key's write to its echo at the caller's socket:
    every key of a 100-key paste from its one write, and single keys."""
    door = ChatDoor(driver)
    result = {}
    try:
        for side, sock in (("caller", door.caller), ("sysop", door.sysop)):
            medians, p99s = [], []
            for _ in range(REPS):
                door.enter()
                begin = time.perf_counter()
                sock.sendall(PASTE)
                got = door.echoes.wait(sum(1 for c in PASTE if c != 13))
                median, p99 = median_p99([(t - begin) * 1000 for t in got])
                medians.append(median)
                p99s.append(p99)
                door.leave()
            result["paste_" + side] = (statistics.median(medians), statistics.median(p99s))
            door.enter()
            single = []
            for i in range(60):
                begin = time.perf_counter()
                if i % 30 == 29:
                    sock.sendall(b"\r")  # a new line: nothing printable comes back
                    time.sleep(0.01)
                    continue
                sock.sendall(bytes([0x61 + i % 26]))
                single.append((door.echoes.wait(1)[0] - begin) * 1000)
            door.leave()
            result["single_" + side] = median_p99(single)
    finally:
        door.close()
    return result


def keys():
    for driver, name in ((b"FOSSIL", "fossil"), (b"0", "uart")):
        r = key_latency(driver)
        caller = r["paste_caller"][0]
        notes = {
            "paste_caller": "goal median <= 2",
            "paste_sysop": "goal median <= 2 and <= 2x the caller's (anchor %.3f)" % caller,
            "single_caller": "",
            "single_sysop": "",
        }
        for what, note in notes.items():
            median, p99 = r[what]
            row("key_%s_%s" % (what, name), median, "ms", "p99 %.3f%s" % (p99, "; " + note if note else ""))


if __name__ == "__main__":
    for measure in (startup, menu_idle, throughput, keys):
        measure()
    row("max_rss", max_rss_kb[0] / 1024.0, "MB", "the largest resident set of all these runs")
    print("\n".join(rows))
