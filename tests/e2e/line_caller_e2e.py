"""The caller's line of the built rezadi: a socket pair handed over as fd:N,
a telnet caller on listen:, a pty standing in for a serial device, and the
caller (or the system) hanging up at the title screen."""
import os
import pty
import re
import signal
import termios
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402

TITLE = b"Roreraz Sysop Paging Service"
IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240


def set_driver(root, line6):
    """Line 6 of the door's configuration: FOSSIL or an interrupt line."""
    path = os.path.join(root, "bbs", "door", "REZADI.CFG")
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[5] = line6
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def read_from_fd(fd, needle, timeout=10.0):
    data = b""
    end = time.time() + timeout
    while needle not in data:
        if time.time() > end:
            raise AssertionError("timed out waiting for %r; got %r" % (needle, data[-400:]))
        try:
            chunk = os.read(fd, 65536)
        except (BlockingIOError, OSError):
            # EIO until the door has opened the device's other side.
            time.sleep(0.02)
            continue
        if not chunk:
            raise AssertionError("line closed waiting for %r" % needle)
        data += chunk
    return data


def cpu_seconds(pid):
    """Time the process has spent on a CPU."""
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def read_for(fd, seconds):
    """Everything that arrives on fd within the given time."""
    data = b""
    end = time.time() + seconds
    while time.time() < end:
        try:
            chunk = os.read(fd, 65536)
        except (BlockingIOError, OSError):
            time.sleep(0.05)
            continue
        if not chunk:
            break
        data += chunk
    return data


class PtyDoor:
    """The door with a pseudo-terminal as its controlling terminal, standard
    input and output, as a BBS runs a stdio door with forkpty."""

    def __init__(self, root, args):
        door_dir = os.path.join(root, "bbs", "door")
        cmd = [os.path.abspath(e2e.REZADI), "--drive=C:" + os.path.join(root, "bbs"), "--speaker=none"] + args
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(door_dir)
                os.execv(cmd[0], cmd)
            finally:
                os._exit(127)
        os.set_blocking(self.master, False)
        self.code = None

    def running(self):
        if self.code is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.code = os.waitstatus_to_exitcode(status)
        return self.code is None

    def wait(self, timeout):
        """The exit code and the seconds it took to come."""
        start = time.time()
        while self.running():
            if time.time() - start > timeout:
                raise AssertionError("the door on the pty did not end within %.1f s" % timeout)
            time.sleep(0.02)
        return self.code, time.time() - start

    def close(self):
        if self.running():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        if self.master >= 0:
            os.close(self.master)
            self.master = -1


class CallerLine(unittest.TestCase):
    def setUp(self):
        self.root = e2e.example_tree()
        self.proc = None

    def tearDown(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.proc and not self.proc.stderr.closed:
            self.proc.stderr.close()
        e2e.shutil.rmtree(self.root, ignore_errors=True)

    def assert_ends_soon(self, seconds=3.0):
        start = time.time()
        code = self.proc.wait(timeout=seconds)
        took = time.time() - start
        errors = self.proc.stderr.read().decode(errors="replace")
        self.proc.stderr.close()
        self.assertEqual(code, 0, errors)
        return took

    def door_on_socket_pair(self, driver):
        set_driver(self.root, driver)
        self.proc, caller = e2e.start_door(self.root, ["--speaker=none", "REZADI.CFG"])
        return caller

    def test_socket_pair_through_the_fossil_and_the_uart(self):
        for driver in (b"FOSSIL", b"0"):
            with self.subTest(driver=driver):
                caller = self.door_on_socket_pair(driver)
                e2e.read_until(caller, b"Press Any Key")
                caller.close()
                # Noticed at once in the key wait; the shutdown itself waits one second.
                self.assertLess(self.assert_ends_soon(), 2.0)

    def test_keys_from_the_caller_reach_the_door(self):
        caller = self.door_on_socket_pair(b"0")
        e2e.read_until(caller, TITLE)
        caller.sendall(b" ")
        # Past the title the door draws its next screen.
        e2e.read_until(caller, b"\x1b[", timeout=10)
        caller.close()
        # The page-bell check's animation does not look at carrier; the next
        # key wait does.
        self.assert_ends_soon(15.0)

    def test_card_on_a_nonstandard_request_line(self):
        set_driver(self.root, b"5")
        self.proc, caller = e2e.start_door(self.root, ["--speaker=none", "REZADI.CFG"], line_suffix=",irq=5")
        e2e.read_until(caller, TITLE)
        caller.sendall(b" ")
        # The key arrived through interrupt line 5: the door went on.
        e2e.read_until(caller, b"Stand by while I check", timeout=10)
        caller.close()
        self.assert_ends_soon(15.0)

    def test_telnet_caller_on_listen(self):
        set_driver(self.root, b"0")
        door_dir = os.path.join(self.root, "bbs", "door")
        cmd = [e2e.REZADI, "--drive=C:" + os.path.join(self.root, "bbs"), "--speaker=none",
               "--com1=listen:127.0.0.1:0", "REZADI.CFG"]
        self.proc = subprocess.Popen(cmd, cwd=door_dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        line = self.proc.stderr.readline().decode()
        m = re.match(r"listening on 127\.0\.0\.1:(\d+)$", line.strip())
        self.assertTrue(m, line)
        caller = socket.create_connection(("127.0.0.1", int(m.group(1))))
        seen = e2e.read_until(caller, TITLE)
        self.assertTrue(seen.startswith(bytes([IAC, WILL, 1, IAC, WILL, 3, IAC, WILL, 0])), seen[:20])
        # Agreement, a refusal to answer, a subnegotiation and a doubled IAC
        # as data: the door answers only the terminal-type request.
        caller.sendall(bytes([IAC, DO, 1, IAC, DO, 3, IAC, DO, 0, IAC, WILL, 0, IAC, DO, 24,
                              IAC, SB, 24, 0, 65, IAC, SE, IAC, 241]))
        answer = e2e.read_until(caller, bytes([IAC, WONT, 24]))
        self.assertNotIn(bytes([IAC, WILL, 1]), answer)
        # A doubled IAC alone is the key 0xFF, and it takes the door past the title.
        caller.sendall(bytes([IAC, IAC]))
        e2e.read_until(caller, b"\x1b[")
        caller.close()
        self.assert_ends_soon(15.0)

    def test_telnet_answers_on_stdio_are_no_keys_on_the_port_the_drop_file_names(self):
        # The sysop gives COM1 telnet; the drop file names COM2, left at stdio.
        answer = bytes([IAC, DO, 1, IAC, DO, 3, IAC, DO, 0, IAC, WILL, 3, IAC, WILL, 0])
        door_dir = os.path.join(self.root, "bbs", "door")
        e2e.edit_lines(os.path.join(door_dir, "REZADI.CFG"), {0: b"TRIBBS"})
        e2e.edit_lines(e2e.node1_file(self.root, "TRIBBS.SYS"), {11: b"2"})
        for driver in (b"FOSSIL", b"0"):
            for moment in ("before the greeting", "after the greeting", "at the title's prompt"):
                with self.subTest(driver=driver, moment=moment):
                    set_driver(self.root, driver)
                    ours, theirs = socket.socketpair()
                    cmd = [e2e.REZADI, "--drive=C:" + os.path.join(self.root, "bbs"), "--speaker=none",
                           "--com1=stdio,telnet", "REZADI.CFG"]
                    self.proc = subprocess.Popen(cmd, cwd=door_dir, stdin=theirs, stdout=theirs,
                                                 stderr=subprocess.PIPE)
                    theirs.close()
                    reader = e2e.Reader(ours)
                    if moment == "before the greeting":
                        ours.sendall(answer)
                    reader.until(bytes([IAC, DO, 0]))
                    if moment == "after the greeting":
                        for i in range(0, len(answer), 4):
                            ours.sendall(answer[i:i + 4])
                            time.sleep(0.05)
                    reader.until(b"Press Any Key")
                    if moment == "at the title's prompt":
                        ours.sendall(answer)
                    time.sleep(1.5)
                    ours.settimeout(0.2)
                    try:
                        later = ours.recv(65536)
                    except socket.timeout:
                        later = b""
                    self.assertFalse(b"\x1b[2J" in later, "the door took the answer for a key")
                    ours.sendall(b" ")
                    reader.until(b"\x1b[2J")
                    self.proc.send_signal(signal.SIGTERM)
                    self.assert_ends_soon()
                    ours.close()

    def test_pty_as_serial_device(self):
        set_driver(self.root, b"0")
        master, slave = os.openpty()
        device = os.ttyname(slave)
        os.close(slave)
        os.set_blocking(master, False)
        door_dir = os.path.join(self.root, "bbs", "door")
        cmd = [e2e.REZADI, "--drive=C:" + os.path.join(self.root, "bbs"), "--speaker=none",
               "--com1=serial:" + device, "REZADI.CFG"]
        self.proc = subprocess.Popen(cmd, cwd=door_dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        seen = read_from_fd(master, TITLE)
        self.assertNotIn(b"\r\n", seen, "no terminal translation on the device")
        os.close(master)  # the caller hangs up: the device reads as EIO
        self.assert_ends_soon()

    def test_stdio_terminal_is_raw_while_the_door_runs_and_restored_after(self):
        set_driver(self.root, b"0")
        master, slave = os.openpty()
        before = termios.tcgetattr(slave)
        door_dir = os.path.join(self.root, "bbs", "door")
        cmd = [e2e.REZADI, "--drive=C:" + os.path.join(self.root, "bbs"), "--speaker=none", "REZADI.CFG"]
        self.proc = subprocess.Popen(cmd, cwd=door_dir, stdin=slave, stdout=slave, stderr=subprocess.PIPE)
        os.set_blocking(master, False)
        read_from_fd(master, TITLE)
        during = termios.tcgetattr(slave)
        self.assertFalse(during[3] & termios.ECHO)
        self.assertFalse(during[3] & termios.ICANON)
        self.assertFalse(during[1] & termios.OPOST)
        self.proc.send_signal(signal.SIGTERM)
        self.assert_ends_soon()
        self.assertEqual(termios.tcgetattr(slave), before)
        os.close(slave)
        os.close(master)

    def test_stdio_on_a_pty_waits_for_the_caller_as_long_as_it_takes(self):
        for hang_up in ("close", "SIGHUP"):
            with self.subTest(hang_up=hang_up):
                door = PtyDoor(self.root, ["REZADI.CFG"])
                try:
                    read_from_fd(door.master, b"Press Any Key")
                    # Several times as long as the door used to last with nothing typed.
                    later = read_for(door.master, 4.0)
                    self.assertTrue(door.running(), "the door left the title by itself")
                    self.assertNotIn(b"\x1b[2J", later, "the door went past the title without a key")
                    os.write(door.master, b" ")
                    read_from_fd(door.master, b"\x1b[2J")
                    if hang_up == "close":
                        os.close(door.master)
                        door.master = -1
                    else:
                        os.kill(door.pid, signal.SIGHUP)
                    code, took = door.wait(5.0)
                    self.assertEqual(code, 0)
                    self.assertLess(took, 2.0)
                finally:
                    door.close()

    def test_termination_while_the_caller_holds_output_with_xoff(self):
        for driver in (b"FOSSIL", b"0"):
            with self.subTest(driver=driver):
                caller = self.door_on_socket_pair(driver)
                caller.sendall(b"\x13")  # before the door's first output, and never an XON
                caller.setblocking(False)
                held = read_for(caller.fileno(), 2.0)
                self.assertNotIn(TITLE, held, "the XOFF did not hold the output")
                self.assertIsNone(self.proc.poll())
                before, start = cpu_seconds(self.proc.pid), time.time()
                time.sleep(2.0)
                busy = (cpu_seconds(self.proc.pid) - before) / (time.time() - start)
                self.proc.send_signal(signal.SIGTERM)
                took = self.assert_ends_soon(10.0)
                # Reported, not judged: timings belong to measurements.
                sys.stderr.write("%s: CPU %.2f %% while held, ended %.2f s after SIGTERM\n"
                                 % (driver.decode(), busy * 100, took))
                caller.close()

    def test_hang_up_and_terminate_signals_end_the_door(self):
        for sig in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=sig):
                caller = self.door_on_socket_pair(b"0")
                e2e.read_until(caller, TITLE)
                self.proc.send_signal(sig)
                self.assert_ends_soon()
                caller.close()

    def test_caller_line_is_not_inherited_by_children(self):
        caller = self.door_on_socket_pair(b"0")
        e2e.read_until(caller, TITLE)
        fds = os.listdir("/proc/%d/fd" % self.proc.pid)
        for fd in fds:
            if int(fd) <= 2:
                continue
            with open("/proc/%d/fdinfo/%s" % (self.proc.pid, fd)) as info:
                flags = int(re.search(r"flags:\s+(\d+)", info.read()).group(1), 8)
            self.assertTrue(flags & 0o2000000, "descriptor %s is not close-on-exec" % fd)
        caller.close()
        self.assert_ends_soon()


if __name__ == "__main__":
    unittest.main()
