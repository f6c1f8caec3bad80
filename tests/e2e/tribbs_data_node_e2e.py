"""tribbs-data init, show and pagebell: the files a new node gets, what show
prints, the page-bell switch, the errors, and the example tree being exactly
what init makes."""
import os
import shutil
import subprocess
import tempfile
import unittest

TRIBBS_DATA = os.environ.get("TRIBBS_DATA", "build/tools/tribbs-data")
SOURCE_DIR = os.environ.get("SOURCE_DIR", ".")


def run(*args):
    p = subprocess.run([TRIBBS_DATA] + list(args), capture_output=True)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


class Node(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tribbs-")
        os.makedirs(os.path.join(self.root, "tribbs", "node1"))
        self.drive = "--drive=C:" + self.root

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def data(self, *parts):
        with open(os.path.join(self.root, *parts), "rb") as f:
            return f.read()

    def test_init_show_and_pagebell(self):
        code, out, err = run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE1")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out.splitlines(), ["C:\\TRIBBS\\SYSDAT1.DAT created",
                                            "C:\\TRIBBS\\NODE1\\SYSDAT2.DAT created",
                                            "C:\\TRIBBS\\NODE1\\NODE.DAT created"])
        self.assertEqual(len(self.data("tribbs", "SYSDAT1.DAT")), 4096)
        self.assertEqual(self.data("tribbs", "node1", "SYSDAT2.DAT"), b"C:\\TRIBBS" + bytes(256 - 9))
        node = self.data("tribbs", "node1", "NODE.DAT")
        self.assertEqual((len(node), node[159], node[179]), (4096, 1, 0x20))
        self.assertTrue(os.path.isdir(os.path.join(self.root, "tribbs", "MWORK")))
        self.assertTrue(os.path.isdir(os.path.join(self.root, "tribbs", "node1", "NWORK")))

        self.assertEqual(run(self.drive, "show", "c:/tribbs/node1"),
                         (0, "node: 1\npage bell: off\nmain directory: C:\\TRIBBS\n", ""))
        self.assertEqual(run(self.drive, "pagebell", "C:\\TRIBBS\\NODE1", "on"), (0, "page bell: on\n", ""))
        self.assertEqual(self.data("tribbs", "node1", "NODE.DAT")[179], 0x60)
        self.assertIn("page bell: on", run(self.drive, "show", "C:\\TRIBBS\\NODE1")[1])
        self.assertEqual(run(self.drive, "pagebell", "C:\\TRIBBS\\NODE1", "OFF")[0], 0)
        self.assertEqual(self.data("tribbs", "node1", "NODE.DAT"), node)

    def test_nodes_take_the_next_number_and_files_are_kept(self):
        os.makedirs(os.path.join(self.root, "tribbs", "node2"))
        run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE1")
        before = self.data("tribbs", "node1", "NODE.DAT")
        code, out, _ = run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE1")
        self.assertEqual(code, 0)
        self.assertEqual([line.split()[-1] for line in out.splitlines()], ["kept"] * 3)
        self.assertEqual(self.data("tribbs", "node1", "NODE.DAT"), before)
        run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE2")
        self.assertIn("node: 2", run(self.drive, "show", "C:\\TRIBBS\\NODE2")[1])
        self.assertEqual(self.data("tribbs", "SYSDAT1.DAT")[1427], 2)

    def test_the_node_number_can_be_chosen(self):
        for d in ("node2", "node5"):
            os.makedirs(os.path.join(self.root, "tribbs", d))
        # The guide's order: node 1 first by choice, the main directory after it.
        self.assertEqual(run(self.drive, "init", "--node=1", "C:\\TRIBBS", "C:\\TRIBBS\\NODE1")[0], 0)
        self.assertEqual(run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE5", "--node=5")[0], 0)
        self.assertEqual(run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS")[0], 0)
        self.assertEqual(run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE2", "--node=2")[0], 0)
        for node, number in (("C:\\TRIBBS\\NODE1", 1), ("C:\\TRIBBS\\NODE5", 5), ("C:\\TRIBBS", 6),
                             ("C:\\TRIBBS\\NODE2", 2)):
            self.assertIn("node: %d\n" % number, run(self.drive, "show", node)[1], node)
        self.assertEqual(self.data("tribbs", "SYSDAT1.DAT")[1427], 6, "the highest number so far")

        # A kept NODE.DAT of the same number is fine; of another number nothing changes.
        before = self.data("tribbs", "node1", "NODE.DAT")
        code, out, err = run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE1", "--node=1")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual([line.split()[-1] for line in out.splitlines()], ["kept"] * 3)
        os.makedirs(os.path.join(self.root, "tribbs", "node9"))
        cases = [
            (("C:\\TRIBBS\\NODE1", "--node=3"), 1,
             "C:\\TRIBBS\\NODE1\\NODE.DAT is node 1, not 3; init keeps the files that are there"),
            (("C:\\TRIBBS\\NODE9", "--node=0"), 1, "a node number is 1 to 65535, not 0"),
            (("C:\\TRIBBS\\NODE9", "--node=65536"), 1, "a node number is 1 to 65535, not 65536"),
            (("C:\\TRIBBS\\NODE9", "--node="), 1, "a node number is 1 to 65535, not \n"),
            (("C:\\TRIBBS\\NODE9", "--node=2x"), 1, "not 2x"),
            (("C:\\TRIBBS\\NODE9", "--node=2", "--node=3"), 2, "usage: tribbs-data init MAINDIR NODEDIR [--node=N]"),
            (("C:\\TRIBBS\\NODE9", "--nodes=2"), 2, "usage: tribbs-data init MAINDIR NODEDIR [--node=N]"),
            (("C:\\TRIBBS\\NODE9", "C:\\TRIBBS"), 2, "usage: tribbs-data init"),
        ]
        for args, code, message in cases:
            got, _, err = run(self.drive, "init", "C:\\TRIBBS", *args)
            self.assertEqual(got, code, args)
            self.assertIn(message, err, args)
        self.assertEqual(self.data("tribbs", "node1", "NODE.DAT"), before)
        self.assertEqual(os.listdir(os.path.join(self.root, "tribbs", "node9")), [], "nothing created")
        self.assertEqual(self.data("tribbs", "SYSDAT1.DAT")[1427], 6)

    def test_errors(self):
        cases = [
            (("init", "C:\\TRIBBS"), 2, "usage: tribbs-data init MAINDIR NODEDIR"),
            (("pagebell", "C:\\TRIBBS\\NODE1", "maybe"), 2, "usage: tribbs-data pagebell NODEDIR on|off"),
            (("frobnicate",), 2, "unknown command: frobnicate"),
            (("init", "C:\\NOWHERE", "C:\\TRIBBS\\NODE1"), 1, "no such directory: C:\\NOWHERE"),
            (("show", "C:\\TRIBBS\\NODE1"), 1, "no SYSDAT2.DAT in C:\\TRIBBS\\NODE1"),
            (("pagebell", "C:\\TRIBBS\\NODE1", "on"), 1, "no NODE.DAT in C:\\TRIBBS\\NODE1"),
            (("show", "C:\\" + "D" * 80), 1, "longer than 80 characters"),
        ]
        for args, code, message in cases:
            got, _, err = run(self.drive, *args)
            self.assertEqual(got, code, args)
            self.assertIn(message, err, args)
        self.assertEqual(os.listdir(os.path.join(self.root, "tribbs", "node1")), [], "nothing created")
        self.assertEqual(run("--drive=C", "show", "C:\\")[0], 2)

    def test_a_short_node_record_is_reported(self):
        run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE1")
        with open(os.path.join(self.root, "tribbs", "node1", "NODE.DAT"), "wb") as f:
            f.write(bytes(4095))
        code, out, err = run(self.drive, "show", "C:\\TRIBBS\\NODE1")
        self.assertEqual(code, 1)
        self.assertIn("Possibly Corrupted Data File: C:\\TRIBBS\\NODE1\\NODE.DAT", err)

    def test_the_example_tree_is_what_init_makes(self):
        os.makedirs(os.path.join(self.root, "TRIBBS", "NODE1"))
        run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE1")
        run(self.drive, "init", "C:\\TRIBBS", "C:\\TRIBBS")
        example = os.path.join(SOURCE_DIR, "examples", "bbs", "TRIBBS")
        for name in ("SYSDAT1.DAT", "SYSDAT2.DAT", "NODE.DAT", "NODE1/SYSDAT2.DAT", "NODE1/NODE.DAT"):
            with open(os.path.join(example, name), "rb") as f:
                self.assertEqual(self.data("TRIBBS", name), f.read(), name)


if __name__ == "__main__":
    unittest.main()
