"""picocom as the caller on a serial line: a linked pty pair made by socat
stands in for the null-modem cable, the door has one end as serial:, picocom
the other under tmux. The caller sees the title and leaves through the menu."""
import os
import sys
import subprocess

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402


def opened_by_anyone(device):
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fds = os.listdir("/proc/%s/fd" % pid)
        except OSError:
            continue
        for fd in fds:
            try:
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) == device:
                    return True
            except OSError:
                pass
    return False


class PicocomCaller(e2e.ClientTest):
    helpers = ("cable",)

    def test_caller_sees_the_title_and_quits_from_the_menu(self):
        e2e.remote_caller_files(self.root, speed=19200)
        door_end = os.path.join(self.root, "ttyS0")
        caller_end = os.path.join(self.root, "modem")
        self.cable = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + door_end,
                                       "pty,raw,echo=0,link=" + caller_end],
                                      env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        e2e.wait_until(lambda: os.path.exists(door_end) and os.path.exists(caller_end), "the pty pair")
        self.tmux.start("caller", e2e.CP437_CALLER + ["picocom", "-q", "-b", "19200", caller_end])
        # picocom flushes the line when it opens it: the door must not speak first.
        e2e.wait_until(lambda: opened_by_anyone(os.path.realpath(caller_end)), "picocom to open the line")
        self.door = subprocess.Popen(
            e2e.door_argv(self.root, ["--speaker=none", "--console=none", "--com1=serial:" + door_end,
                                      "REZADI.CFG"]),
            cwd=os.path.join(self.root, "bbs", "door"), env=e2e.at_noon(self.env),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        title = self.tmux.wait_for("caller", "Press Any Key To Continue")
        self.assertIn("Roreraz Sysop Paging Service (R)", title)
        self.assertIn("BBS Name : The Rezadi Example BBS", title)
        self.assertIn("╔═══", title, "code page 437 frame of the title art")
        self.tmux.keys("caller", "x")
        self.tmux.wait_for("caller", "For Chat !")
        self.tmux.keys("caller", "x")
        self.tmux.wait_for("caller", "Selection")
        self.tmux.keys("caller", "3")
        self.tmux.wait_for("caller", "Now Returning To: The Rezadi Example BBS")
        self.assertEqual(self.door.wait(timeout=20), 0, self.door.stderr.read().decode(errors="replace"))

        self.tmux.keys("caller", "C-a", "C-x")  # picocom's own exit
        e2e.wait_until(lambda: self.tmux.ended("caller"), "picocom to exit")


if __name__ == "__main__":
    e2e.run_tests()
