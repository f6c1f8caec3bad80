"""Shared pieces of the end-to-end tests: a door tree in a temporary
directory and a door process with a socket-pair caller."""
import os
import shutil
import socket
import subprocess
import tempfile
import time

REZADI = os.environ.get("REZADI", "build/tools/rezadi")
SOURCE_DIR = os.environ.get("SOURCE_DIR", ".")


def example_tree():
    """A copy of the example BBS in a new temporary directory; returns its path."""
    root = tempfile.mkdtemp(prefix="rezadi-e2e-")
    shutil.copytree(os.path.join(SOURCE_DIR, "examples", "bbs"), os.path.join(root, "bbs"))
    return root


def start_door(root, args, caller=True, **popen):
    """Starts rezadi in the example door directory with the caller on a
    socket pair as fd:3. Returns (process, caller socket or None)."""
    door_dir = os.path.join(root, "bbs", "door")
    ours = None
    pass_fds = ()
    line = []
    if caller:
        ours, theirs = socket.socketpair()
        os.set_inheritable(theirs.fileno(), True)
        line = ["--com1=fd:%d" % theirs.fileno(), "--com2=fd:%d" % theirs.fileno()]
        pass_fds = (theirs.fileno(),)
    cmd = [REZADI, "--drive=C:" + os.path.join(root, "bbs")] + line + args
    proc = subprocess.Popen(cmd, cwd=door_dir, pass_fds=pass_fds, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **popen)
    if caller:
        theirs.close()
    return proc, ours


def read_until(sock, needle, timeout=10.0):
    """Reads from sock until needle (bytes) has arrived; returns all bytes read."""
    sock.settimeout(0.2)
    data = b""
    end = time.time() + timeout
    while needle not in data:
        if time.time() > end:
            raise AssertionError("timed out waiting for %r; got %r" % (needle, data[-400:]))
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            continue
        if not chunk:
            raise AssertionError("connection closed waiting for %r; got %r" % (needle, data[-400:]))
        data += chunk
    return data
