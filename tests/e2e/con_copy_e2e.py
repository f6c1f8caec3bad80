"""The copy of CON on the built rezadi's standard error, as a BBS logs it: a
fatal start-up line in UTF-8 under a UTF-8 locale, raw code page 437 under
any other."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402


class ConCopy(unittest.TestCase):
    def setUp(self):
        self.root = e2e.example_tree()
        e2e.edit_lines(os.path.join(self.root, "bbs", "door", "REZADI.CFG"), {0: b"NOSUCH"})

    def tearDown(self):
        e2e.shutil.rmtree(self.root, ignore_errors=True)

    def test_fatal_line_in_the_log(self):
        for locale, line in (("C.UTF-8", "\u25a0 Invalid BBS type NOSUCH!\a\a\n".encode()),
                             ("C", b"\xfe Invalid BBS type NOSUCH!\a\a\n")):
            with self.subTest(locale=locale):
                env = dict(os.environ, LC_ALL=locale)
                run = subprocess.run(e2e.door_argv(self.root, ["--com1=none", "--speaker=none", "REZADI.CFG"]),
                                     cwd=os.path.join(self.root, "bbs", "door"), env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr, line)


if __name__ == "__main__":
    unittest.main()
