"""tribbs-data user, message, header and ring on a small TriBBS tree: what
each subcommand prints, what it leaves in the files, and its errors."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

TRIBBS_DATA = os.environ.get("TRIBBS_DATA", "build/tools/tribbs-data")


def run(*args):
    p = subprocess.run([TRIBBS_DATA] + list(args), capture_output=True)
    return p.returncode, p.stdout, p.stderr.decode()


class Records(unittest.TestCase):
    def setUp(self):
        self.main = tempfile.mkdtemp(prefix="tribbs-")
        self.mwork = os.path.join(self.main, "MWORK")
        os.mkdir(self.mwork)
        self.write("SYSDAT1.DAT", bytes(4096), top=True)
        self.write("MCONF.DAT", bytes(3 * 1024))
        self.write("USERS.IDX", b"")
        self.write("USERS.DAT", bytes(2 * 1024))
        self.write("USERS.SPM", bytes(2 * 3 * 13))
        self.write("WHOSON.DAT", bytes(2 * 4096))
        headers = b""
        for number in (10, 20, 30):
            h = bytearray(1024)
            h[303:307] = struct.pack("<i", number)
            headers += bytes(h)
        self.write("M0001.HDR", headers)

    def tearDown(self):
        shutil.rmtree(self.main, ignore_errors=True)

    def write(self, name, data, top=False):
        with open(os.path.join(self.main if top else self.mwork, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.mwork, name), "rb") as f:
            return f.read()

    def test_user_add_find_rename(self):
        self.assertEqual(run("user", "add", self.main, "John Smith", "1")[0], 0)
        self.assertEqual(run("user", "add", self.main, "Mary Jones", "2")[0], 0)
        self.assertEqual(run("user", "find", self.main, "JOHN SMITH")[:2], (0, b"1\n"))
        code, out, err = run("user", "add", self.main, "john smith", "5")
        self.assertEqual(code, 1)
        self.assertIn("already in the index, as user 1", err)
        self.assertEqual(run("user", "rename", self.main, "John Smith", "Johnny Smith")[0], 0)
        self.assertEqual(run("user", "find", self.main, "Johnny Smith")[:2], (0, b"1\n"))
        code, out, err = run("user", "find", self.main, "John Smith")
        self.assertEqual((code, out), (1, b""))
        self.assertIn("no user named John Smith", err)
        self.assertEqual(run("user", "find", self.main, "Mary Jones")[:2], (0, b"2\n"))

    def test_a_rename_leaves_every_other_user_found(self):
        # Slots 17696, 17697 and 17698: BAA shares AAP's home, AAQ's home is BAA's slot.
        for name, number in (("AAP", "1"), ("BAA", "2"), ("AAQ", "3")):
            self.assertEqual(run("user", "add", self.main, name, number)[0], 0)
        self.assertEqual(run("user", "rename", self.main, "AAP", "ZZZ")[0], 0)
        for name, number in (("AAQ", b"3\n"), ("BAA", b"2\n"), ("ZZZ", b"1\n")):
            self.assertEqual(run("user", "find", self.main, name)[:2], (0, number), name)
        self.assertEqual(run("user", "find", self.main, "AAP")[0], 1)

    def test_user_add_from_a_list(self):
        self.assertEqual(run("user", "add", self.main, "Mary Jones", "2")[0], 0)
        lines = ["1 John Smith", "", "  3\tAnne  Marie Lee  \r", "x Bad Number", "4 mary jones", "5 " + "Q" * 61,
                 "6", "7 Last One"]
        path = os.path.join(self.main, "list.txt")
        with open(path, "w") as f:
            f.write("\n".join(lines))
        code, out, err = run("user", "add", self.main, "--from=" + path)
        self.assertEqual(code, 1, "some lines were refused")
        self.assertEqual([line.split(":")[0] for line in out.decode().splitlines()],
                         ["John Smith", "Anne  Marie Lee", "Last One"])
        self.assertEqual(err.splitlines(), [
            "tribbs-data: %s:4: a user number is 1 to 65535, not x" % path,
            "tribbs-data: %s:5: mary jones is already in the index, as user 2" % path,
            "tribbs-data: %s:6: a name has at most 60 characters: %s" % (path, "Q" * 61),
            "tribbs-data: %s:7: a name cannot be empty" % path,
        ])
        for name, number in (("JOHN SMITH", b"1\n"), ("Anne  Marie Lee", b"3\n"), ("Last One", b"7\n")):
            self.assertEqual(run("user", "find", self.main, name)[:2], (0, number), name)
        p = subprocess.run([TRIBBS_DATA, "user", "add", self.main, "--from=-"], input=b"8 From Input\n",
                           capture_output=True)
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertEqual(run("user", "find", self.main, "From Input")[:2], (0, b"8\n"))
        code, _, err = run("user", "add", self.main, "--from=" + os.path.join(self.main, "none.txt"))
        self.assertEqual(code, 1)
        self.assertIn("cannot read", err)

    def test_user_errors(self):
        for args, message in [
            (("user", "add", self.main, "X", "0"), "a user number is 1 to 65535, not 0"),
            (("user", "add", self.main, "X", "12abc"), "a user number is 1 to 65535"),
            (("user", "add", self.main, "Q" * 61, "3"), "at most 60 characters"),
            (("user", "add", self.main, "", "3"), "cannot be empty"),
            (("user", "rename", self.main, "Nobody", "Somebody"), "no user named Nobody"),
            (("user", "find", os.path.join(self.main, "none"), "X"), "no such directory"),
        ]:
            code, out, err = run(*args)
            self.assertEqual(code, 1, args)
            self.assertIn(message, err, args)
        os.remove(os.path.join(self.mwork, "USERS.IDX"))
        code, out, err = run("user", "find", self.main, "X")
        self.assertEqual(code, 1)
        self.assertIn("no MWORK\\USERS.IDX in", err)
        self.assertFalse(os.path.exists(os.path.join(self.mwork, "USERS.IDX")))
        self.assertEqual(run("user", "frobnicate", self.main)[0], 2)

    def test_exit_codes_are_those_of_the_manual(self):
        m = self.main
        cases = [
            # usage errors: 2, nothing read or written
            (("--frobnicate", "show", m), 2), ((), 2), (("--drive=X", "show", m), 2), (("user",), 2),
            (("user", "add", m), 2), (("user", "add", os.path.join(m, "none"), "X"), 2),
            (("message", "record", m), 2), (("header", "find", m, "1"), 2), (("ring", "put", m, "1"), 2),
            (("pagebell", m, "maybe"), 2), (("init", m), 2), (("frobnicate",), 2),
            # everything else that fails: 1
            (("header", "find", m, "70000", "1"), 1), (("header", "find", m, "1", "x"), 1),
            (("ring", "put", m, "0", "x"), 1), (("user", "add", m, "X", "0"), 1), (("user", "find", m, "X"), 1),
            (("message", "record", m, "a", "b", "0"), 1), (("show", os.path.join(m, "none")), 1),
            (("init", m, m, "--node=0"), 1),
        ]
        before = {name: self.read(name) for name in os.listdir(self.mwork)}
        for args, code in cases:
            got, out, err = run(*args)
            self.assertEqual(got, code, args)
            self.assertTrue(err.startswith("tribbs-data: ") or err.startswith("usage: tribbs-data "), (args, err))
        self.assertEqual({name: self.read(name) for name in os.listdir(self.mwork)}, before)
        code, out, err = run("--help")
        self.assertEqual((code, err), (0, ""))
        for word in (b"commands:", b"--node=N", b"--from=FILE", b"alias index"):
            self.assertIn(word, out)

    def test_message_record(self):
        run("user", "add", self.main, "JOHN", "1")
        run("user", "add", self.main, "MARY", "2")
        code, out, err = run("message", "record", self.main, "John", "Mary", "3")
        self.assertEqual(code, 0, err)
        self.assertIn(b"sender John (user 1)", out)
        users = self.read("USERS.DAT")
        self.assertEqual(struct.unpack_from("<i", users, 448)[0], 1)
        spm = self.read("USERS.SPM")
        # Mary, user 2, conference 3 of 3: record 6.
        self.assertEqual(struct.unpack_from("<h", spm, 5 * 13 + 8)[0], 1)
        self.assertEqual(sum(spm), 1)
        code, out, err = run("message", "record", self.main, "John", "Mary", "4")
        self.assertEqual(code, 1)
        self.assertIn("conferences 1 to 3, not 4", err)
        code, out, err = run("message", "record", self.main, "Nobody", "Mary", "1")
        self.assertEqual(code, 0)
        self.assertIn(b"sender Nobody not found", out)

    def test_header_find(self):
        self.assertEqual(run("header", "find", self.main, "1", "20")[:2], (0, b"2\n"))
        code, out, err = run("header", "find", self.main, "1", "25")
        self.assertEqual(code, 1)
        self.assertIn("no header numbered 25", err)
        code, out, err = run("header", "find", self.main, "2", "10")
        self.assertEqual(code, 1)
        self.assertIn("no MWORK\\M0002.HDR in", err)

    def test_ring_put_get(self):
        self.assertEqual(run("ring", "put", self.main, "2", "hello")[0], 0)
        self.assertEqual(run("ring", "get", self.main, "1")[:2], (0, b""))
        self.assertEqual(run("ring", "get", self.main, "2")[:2], (0, b"hello"))
        self.assertEqual(run("ring", "get", self.main, "2")[:2], (0, b""))
        self.assertEqual(run("ring", "put", self.main, "2", "x" * 1023)[0], 0)
        code, out, err = run("ring", "put", self.main, "2", "y")
        self.assertEqual(code, 1)
        self.assertIn("no room for 1 bytes", err)
        code, out, err = run("ring", "put", self.main, "3", "y")
        self.assertEqual(code, 1)
        self.assertIn("nodes 1 to 2, not 3", err)


if __name__ == "__main__":
    unittest.main()
