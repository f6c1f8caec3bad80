"""rezadi --rip-render: a RIPscrip file drawn from the emulator's start and
written as a PNG, with the icons, scene files and VUZURA.FNT beside the file,
and the errors of a file that is not there."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_reader import read_png  # noqa: E402

REZADI = os.environ.get("REZADI", "build/tools/rezadi")

# EGA colours as the default palette shows them.
BLACK, RED, LIGHTGRAY = (0, 0, 0), (0xAA, 0, 0), (0xAA, 0xAA, 0xAA)
LIGHTRED, YELLOW = (0xFF, 0x55, 0x55), (0xFF, 0xFF, 0x55)


class RipRender(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rezadi-rip-render-")
        self.tmp = os.path.join(self.dir, "tmp")  # where a private directory would be left
        self.elsewhere = os.path.join(self.dir, "elsewhere")  # the command's working directory
        self.scenes = os.path.join(self.dir, "scenes")
        for d in (self.tmp, self.elsewhere, self.scenes):
            os.mkdir(d)
        self.png = os.path.join(self.dir, "out.png")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, data):
        path = os.path.join(self.scenes, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def render(self, *args):
        env = dict(os.environ, TMPDIR=self.tmp)
        return subprocess.run([REZADI] + list(args), cwd=self.elsewhere, env=env,
                              capture_output=True, timeout=60)

    def picture(self, rip):
        path = self.write("SCENE.RIP", rip)
        p = self.render("--rip-render=" + path, "--snapshot=" + self.png)
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        width, height, rows = read_png(self.png)
        self.assertEqual((width, height), (640, 350))
        self.assertEqual(os.listdir(self.tmp), [], "private directory left behind")
        return rows

    def test_shapes_are_drawn_from_a_reset(self):
        rows = self.picture(b"!|*|c0E|X0A05|L00140A14\r\n!|S0104|B14141E1E\r\n")
        self.assertEqual(rows[5][10], YELLOW)
        self.assertEqual([rows[40][x] for x in range(11)], [YELLOW] * 11)
        self.assertEqual((rows[40][11], rows[39][0]), (BLACK, BLACK))
        self.assertEqual({rows[y][x] for y in range(40, 51) for x in range(40, 51)}, {RED})
        self.assertEqual((rows[39][40], rows[51][50], rows[40][51]), (BLACK, BLACK, BLACK))

    def test_icons_and_scene_files_come_from_beside_the_file(self):
        # Two pixels of colour 12 (planes 3 and 2), one scan line; names in
        # any case, as DOS finds them.
        self.write("icons/dots.icn", struct.pack("<HH", 1, 0) + bytes([0xC0, 0xC0, 0, 0]))
        self.write("PART.RIP", b"!|c0E|X0505\r\n")
        rows = self.picture(b"!|1I0A0A00000DOTS\r\n!|1R00000000PART.RIP\r\n")
        self.assertEqual((rows[10][10], rows[10][11], rows[10][12]), (LIGHTRED, LIGHTRED, BLACK))
        self.assertEqual(rows[5][5], YELLOW)

    def test_a_font_beside_the_file_is_the_text_windows_font(self):
        text = b"A\r\n"
        shipped = self.picture(text)
        self.assertEqual(shipped[0][0], BLACK)  # the left column of the 8 x 8 "A" is empty
        font = bytearray(89 + 18432)
        font[89 + 65 * 8:89 + 66 * 8] = b"\xff" * 8
        self.write("VUZURA.FNT", bytes(font))
        beside = self.picture(text)
        self.assertEqual({beside[y][x] for y in range(8) for x in range(8)}, {LIGHTGRAY})

    def test_bad_bytes_are_the_emulators_to_handle(self):
        rows = self.picture(b"!|" + b"L" * 3000 + b"\r\n!|\x00\xff|c|X\r\n" + bytes(range(256)))
        self.assertEqual(len(rows), 350)

    def test_a_missing_file_or_picture_is_one_line_and_exit_2(self):
        missing = os.path.join(self.scenes, "NONE.RIP")
        p = self.render("--rip-render=" + missing, "--snapshot=" + self.png)
        self.assertEqual(p.returncode, 2)
        self.assertEqual(p.stderr.decode().count("\n"), 1)
        self.assertIn("NONE.RIP", p.stderr.decode())
        self.assertFalse(os.path.exists(self.png))

        path = self.write("SCENE.RIP", b"!|*\r\n")
        unwritable = os.path.join(self.dir, "no", "x.png")
        for args in (["--rip-render=" + path],
                     ["--rip-render=" + path, "--snapshot=" + self.png, "CONFIG"],
                     ["--rip-render=" + path, "--snapshot=" + unwritable]):
            p = self.render(*args)
            self.assertEqual(p.returncode, 2, args)
            self.assertEqual(p.stderr.decode().count("\n"), 1, p.stderr)
        self.assertEqual(os.listdir(self.tmp), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
