"""A whole visit by Debian's telnet client on listen:, in a code page 437
terminal under tmux, against the sysop's mirror seen through --attach: after
each screen of the door the caller's screen equals the mirror's 23 rows."""
import os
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


class TelnetCaller(e2e.ClientTest):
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

    def test_caller_screen_equals_the_mirror_after_each_screen(self):
        e2e.remote_caller_files(self.root)
        console = os.path.join(self.root, "console.sock")
        self.door = subprocess.Popen(
            e2e.door_argv(self.root, ["--speaker=none", "--console=unix:" + console,
                                      "--com1=listen:127.0.0.1:0", "REZADI.CFG"]),
            cwd=os.path.join(self.root, "bbs", "door"), env=e2e.at_noon(self.env),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        port = e2e.listening_port(self.door)
        # The door makes its console once the caller is in.
        self.tmux.start("caller", e2e.CP437_CALLER + ["telnet", "127.0.0.1", str(port)])
        e2e.wait_until(lambda: os.path.exists(console), "the console socket")
        self.tmux.start("mirror", [e2e.REZADI, "--attach=" + console])

        for name, framed, shown, key in SCREENS:
            for text in shown:
                self.tmux.wait_for("mirror", text)
            self.assert_caller_sees_the_mirror(name, framed)
            if key:
                self.tmux.keys("caller", key)

        self.assertEqual(self.door.wait(timeout=20), 0)
        # luit may exit before it has passed on telnet's last words, so the
        # client's own end is what is checked.
        e2e.wait_until(lambda: self.tmux.ended("caller"), "telnet to see the door hang up")


if __name__ == "__main__":
    e2e.run_tests()
