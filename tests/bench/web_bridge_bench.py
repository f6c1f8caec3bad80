"""rezadi-web measured with the real programs: eight doors with their
consoles in one directory, node 1's caller on a socket pair, the sysop in
headless Chromium with node 1 open and in chat. Prints
  - the time from a key typed in the browser's terminal to its arrival at
    the caller (median and 90th percentile of KEYS keys, one at a time);
  - rezadi-web's resident memory watching the eight nodes, and with one
    open in the browser after the keys.
Usage: web_bridge_bench.py BUILD [KEYS]"""
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
os.environ.setdefault("SOURCE_DIR", os.path.join(HERE, "..", ".."))
import e2e_support as e2e  # noqa: E402
from web_chromium import Browser  # noqa: E402

NODES = 8


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+) kB", f.read()).group(1))


def main():
    build = os.path.abspath(sys.argv[1])
    keys = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    rezadi, web = os.path.join(build, "tools", "rezadi"), os.path.join(build, "bin", "rezadi-web")
    root = e2e.example_tree()
    run = os.path.join(root, "run")
    os.mkdir(run, 0o700)
    procs = []
    browser = None
    try:
        env = e2e.at_noon(dict(os.environ))
        door_dir = os.path.join(root, "bbs", "door")
        ours, theirs = socket.socketpair()
        procs.append(subprocess.Popen(
            [rezadi, "--drive=C:" + os.path.join(root, "bbs"), "--com1=fd:%d" % theirs.fileno(), "--speaker=none",
             "--console=unix:" + os.path.join(run, "node1.sock"), "REZADI.CFG"], cwd=door_dir, env=env,
            pass_fds=(theirs.fileno(),), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL))
        theirs.close()
        caller = e2e.Reader(ours)
        caller.until(b"Press Any Key To Continue")
        for n in range(2, NODES + 1):  # the others at their local logon
            procs.append(subprocess.Popen(
                [rezadi, "--drive=C:" + os.path.join(root, "bbs"), "--com1=none", "--speaker=none",
                 "--console=unix:" + os.path.join(run, "node%d.sock" % n), "REZADI.CFG", "LOCAL"], cwd=door_dir,
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        e2e.wait_until(lambda: len(os.listdir(run)) == NODES, "the consoles")
        err = os.path.join(root, "web.err")
        with open(err, "wb") as f:
            procs.append(subprocess.Popen([web, "--listen=127.0.0.1:0", "--consoles=" + run,
                                           "--token-file=" + os.path.join(root, "token")],
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=f))
        server = procs[-1]

        def link():
            with open(err) as f:
                found = re.search(r"log in at (\S+)", f.read())
            return found and found.group(1)
        e2e.wait_until(link, "the log-in link")
        time.sleep(3)  # every node watched
        watching = rss_kb(server.pid)

        browser = Browser(root)
        page = browser.page()
        page.navigate(link())
        page.wait_for("document.querySelectorAll('#nodes li[data-state=idle]').length == %d" % NODES, "the nodes")
        page.click("#nodes li[data-node=node1] button")
        page.wait_for("document.getElementById('console-state').textContent == 'attached'", "node 1 open")
        time.sleep(1)
        page.click("#keys button[data-key=F10]")
        caller.until(b"Chat Mode")
        page.evaluate("document.querySelector('#terminal textarea').focus()")
        time.sleep(1)
        ours.settimeout(5)
        caller.pending = b""
        delays = []
        for i in range(keys):
            letter = "abcdefghijklmnopqrstuvwxyz"[i % 26]
            start = time.perf_counter()
            page.type_text(letter)
            caller.until(letter.encode())
            delays.append((time.perf_counter() - start) * 1000)
            caller.pending = b""
            time.sleep(0.05)
        open_rss = rss_kb(server.pid)
        delays.sort()
        print("web: key from the browser to the caller, %d keys: median %.2f ms, 90th percentile %.2f ms"
              % (keys, statistics.median(delays), delays[int(len(delays) * 0.9) - 1]))
        print("web: rezadi-web resident memory, %d nodes watched: %d kB; with node 1 open in a browser: %d kB"
              % (NODES, watching, open_rss))
    finally:
        if browser:
            browser.close()
        for p in procs:
            if p.poll() is None:
                p.terminate()
        for p in procs:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
