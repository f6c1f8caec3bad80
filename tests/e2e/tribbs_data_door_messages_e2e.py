"""The data layer's messages in the door: a damaged or missing TriBBS file
ends the door with exit code 1 and its message on the door's console (its
copy on standard error), never on the caller's line, even when the caller's
line is the door's own standard output (--com1=stdio)."""
import os
import subprocess
import unittest

import e2e_support as e2e


class DoorMessages(unittest.TestCase):
    def setUp(self):
        self.root = e2e.example_tree()
        e2e.remote_caller_files(self.root)
        self.tribbs = os.path.join(self.root, "bbs", "TRIBBS")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.root])

    def run_door(self):
        argv = e2e.door_argv(self.root, ["--console=none", "--speaker=none", "--com1=stdio", "REZADI.CFG"])
        # The caller's side stays open: only the data files end the door.
        p = subprocess.Popen(argv, cwd=os.path.join(self.root, "bbs", "door"), stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = p.communicate(timeout=30)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        return p.returncode, out, err

    def test_each_message_goes_to_the_console_only(self):
        def short_node_record():
            with open(os.path.join(self.tribbs, "NODE1", "SYSDAT2.DAT"), "wb") as f:
                f.write(bytes(100))

        def no_mwork():
            subprocess.run(["rm", "-rf", os.path.join(self.tribbs, "MWORK")], check=True)

        cases = [
            (short_node_record, b"Possibly Corrupted Data File: C:\\TRIBBS\\NODE1\\SYSDAT2.DAT"),
            (no_mwork, b"Unable to open: C:\\TRIBBS\\MWORK\\MCONF.DAT"),
        ]
        for damage, message in cases:
            with self.subTest(message=message):
                self.tearDown()
                self.setUp()
                damage()
                code, out, err = self.run_door()
                self.assertEqual(code, 1, err)
                self.assertIn(message, err)
                self.assertNotIn(message, out)
                self.assertNotIn(b"Unable to open", out)
                self.assertNotIn(b"Corrupted", out)


if __name__ == "__main__":
    unittest.main()
