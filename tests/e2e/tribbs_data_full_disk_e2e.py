"""tribbs-data on a full file system: a small tmpfs of the test's own, in a
private mount namespace, filled up. A command that cannot write says so and
exits 1, nothing is reported as done that was not, and no file is left half
made: run again once there is room, it carries on where it stopped."""
import errno
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TRIBBS_DATA = os.environ.get("TRIBBS_DATA", "build/tools/tribbs-data")
INSIDE = "TRIBBS_DATA_FULL_DISK_NAMESPACE"
PAGE = 4096


def run(*args):
    p = subprocess.run([TRIBBS_DATA] + list(args), capture_output=True)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


class FullDisk(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tribbs-full-")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", self.root], check=True)
        self.main = os.path.join(self.root, "tribbs")
        os.makedirs(os.path.join(self.main, "node1"))
        self.fillers = []

    def tearDown(self):
        subprocess.run(["umount", self.root])
        shutil.rmtree(self.root, ignore_errors=True)

    def fill(self):
        """Takes every free page, one file each."""
        while True:
            path = os.path.join(self.root, "filler%05d" % len(self.fillers))
            try:
                with open(path, "wb") as f:
                    f.write(bytes(PAGE))
            except OSError as e:
                self.assertEqual(e.errno, errno.ENOSPC)
                os.remove(path)
                return
            self.fillers.append(path)

    def free_pages(self, count):
        for _ in range(count):
            os.remove(self.fillers.pop())

    def names(self, *parts):
        return sorted(os.listdir(os.path.join(self.main, *parts)))

    def test_init_creates_each_file_whole_or_not_at_all(self):
        init = ("--drive=C:" + self.root, "init", "C:\\TRIBBS", "C:\\TRIBBS\\NODE1")
        self.fill()
        code, out, err = run(*init)
        self.assertEqual((code, out), (1, ""))
        self.assertIn("cannot create SYSDAT1.DAT in C:\\TRIBBS", err)
        self.assertEqual(self.names(), ["MWORK", "node1"], "no SYSDAT1.DAT, no temporary file")

        self.free_pages(1)  # room for SYSDAT1.DAT only
        code, out, err = run(*init)
        self.assertEqual(code, 1)
        self.assertIn("cannot create SYSDAT2.DAT in C:\\TRIBBS\\NODE1", err)
        self.assertEqual(self.names("node1"), ["NWORK"])
        code, _, err = run("--drive=C:" + self.root, "show", "C:\\TRIBBS\\NODE1")
        self.assertEqual(code, 1)
        self.assertIn("no SYSDAT2.DAT in C:\\TRIBBS\\NODE1", err, "not a damaged file")

        self.free_pages(1)  # and SYSDAT2.DAT
        code, out, err = run(*init)
        self.assertEqual(code, 1)
        self.assertIn("cannot create NODE.DAT in C:\\TRIBBS\\NODE1", err)
        self.assertEqual(self.names("node1"), ["NWORK", "SYSDAT2.DAT"])
        with open(os.path.join(self.main, "SYSDAT1.DAT"), "rb") as f:
            self.assertEqual(f.read()[1427], 0, "no node number taken by the node that was not made")

        self.free_pages(1)
        code, out, err = run(*init)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual([line.split()[-1] for line in out.splitlines()], ["kept", "kept", "created"])
        self.assertIn("node: 1\n", run("--drive=C:" + self.root, "show", "C:\\TRIBBS\\NODE1")[1])

    def test_user_add_reports_the_index_it_could_not_grow(self):
        self.assertEqual(run("--drive=C:" + self.root, "init", "C:\\TRIBBS", "C:\\TRIBBS")[0], 0)
        open(os.path.join(self.main, "MWORK", "USERS.IDX"), "wb").close()
        self.fill()
        code, out, err = run("user", "add", self.main, "John Smith", "77")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("cannot update", err)
        self.assertIn("USERS.IDX: nothing added", err)
        code, _, err = run("user", "find", self.main, "John Smith")
        self.assertEqual(code, 1)
        self.assertIn("no user named John Smith", err)

        self.free_pages(1)
        self.assertEqual(run("user", "add", self.main, "John Smith", "77")[0], 0)
        self.assertEqual(run("user", "find", self.main, "John Smith")[:2], (0, "77\n"))


def main():
    if os.environ.get(INSIDE) == "1":
        unittest.main()
        return
    # A tmpfs of its own needs a private mount namespace: as root, or as a
    # user through a user namespace where the system allows one.
    unshare = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        unshare += ["--user", "--map-root-user"]
    if subprocess.run(unshare + ["true"], capture_output=True).returncode != 0:
        print("SKIPPED: no private mount namespace for a small tmpfs here (unshare failed);"
              " the unit tests cover the same failures with a file-size limit")
        return
    sys.exit(subprocess.run(unshare + [sys.executable, __file__] + sys.argv[1:],
                            env=dict(os.environ, **{INSIDE: "1"})).returncode)


if __name__ == "__main__":
    main()
