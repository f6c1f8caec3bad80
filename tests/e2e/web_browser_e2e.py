"""rezadi-web in a real browser (headless Chromium) against two real doors,
each with a telnet caller in a code page 437 terminal under tmux: the sysop
logs in with the printed link, sees both nodes, opens node 1 and reads its
title screen from the terminal, hears the page (on the page, as a
notification, as a tone) when the caller pages, answers with the F10
button and chats, and detaches. A second browser is refused node 1 while
the first has it, and node 2 while a sysop is attached to it with rezadi
--attach; node 2's page reaches that second browser through the watching
connection while it has no node open. Skips only where Chromium cannot
start."""
import os
import re
import shlex
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from guide_e2e import listening  # noqa: E402  (a look at the port that is no call)
from web_chromium import Browser, BrowserMissing  # noqa: E402

REZADI_WEB = os.environ.get("REZADI_WEB", os.path.join(os.path.dirname(os.path.dirname(
    os.path.abspath(e2e.REZADI))), "bin", "rezadi-web"))
LAUNCHER = os.path.join(e2e.SOURCE_DIR, "examples", "launch_door.sh")

# Before the page's own scripts: a record of the notifications it raises
# and of the tones it plays, through the browser's real objects. Like a
# phone's browser, PHONE has notifications through a service worker only.
RECORDER = r"""
window.__alerts = {notifications: [], sweeps: []};
const RealNotification = window.Notification;
window.Notification = function (title, options) {
  if (PHONE) throw new TypeError("Illegal constructor");
  window.__alerts.notifications.push(title);
  return new RealNotification(title, options);
};
const showNotification = ServiceWorkerRegistration.prototype.showNotification;
ServiceWorkerRegistration.prototype.showNotification = function (title, options) {
  window.__alerts.notifications.push("service worker: " + title);
  return showNotification.call(this, title, options);
};
Object.defineProperty(window.Notification, "permission", {get: () => RealNotification.permission});
window.Notification.requestPermission = (...a) => RealNotification.requestPermission(...a);
const createOscillator = AudioContext.prototype.createOscillator;
AudioContext.prototype.createOscillator = function () {
  const osc = createOscillator.call(this);
  const ramp = osc.frequency.linearRampToValueAtTime.bind(osc.frequency);
  osc.frequency.linearRampToValueAtTime = (hz, t) => { window.__alerts.sweeps.push(hz); return ramp(hz, t); };
  return osc;
};
"""

TERMINAL_TEXT = ("Array.from(document.querySelectorAll('#terminal .xterm-rows > div'))"
                 ".map(r => r.textContent.replace(/\\u00a0/g, ' ')).join('\\n')")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def said_on(path, pattern, timeout=10.0):
    """The match of pattern in the file, once it is there."""
    found = []

    def look():
        with open(path, errors="replace") as f:
            found[:] = [pattern.search(f.read())]
        return found[0]
    e2e.wait_until(look, "%s in %s" % (pattern.pattern, path), timeout)
    return found[0]


class Sysop:
    """One browser with the page open."""

    def __init__(self, test, phone=False):
        self.browser = Browser(test.root, env=test.env)
        test.browsers.append(self.browser)
        self.browser.grant_notifications(test.origin)
        self.page = self.browser.page()
        self.page.before_scripts(RECORDER.replace("PHONE", "true" if phone else "false"))

    def log_in(self, link):
        self.page.navigate(link)
        self.page.wait_for("document.querySelectorAll('#nodes li').length == 2", "both nodes")
        self.page.click("#alerts")
        self.page.wait_for("document.getElementById('alerts').hidden", "the alerts turned on")
        if self.page.evaluate("location.hash"):
            raise AssertionError("the secret stayed in the address bar")

    def state(self, node):
        return self.page.evaluate("(document.querySelector('#nodes li[data-node=%s]') || {dataset: {}})"
                                  ".dataset.state" % node)

    def wait_state(self, node, state):
        self.page.wait_for("(document.querySelector('#nodes li[data-node=%s]') || {dataset: {}}).dataset.state"
                           " == '%s'" % (node, state), "%s %s" % (node, state))

    def open(self, node):
        self.page.click("#nodes li[data-node=%s] button" % node)

    def terminal(self):
        return self.page.evaluate(TERMINAL_TEXT)

    def wait_terminal(self, text, timeout=20.0):
        return self.page.wait_for("(%s).includes(%r) && (%s)" % (TERMINAL_TEXT, text, TERMINAL_TEXT),
                                  "%r on the terminal" % text, timeout)

    def console_state(self):
        return self.page.evaluate("document.getElementById('console-state').textContent")

    def wait_console_state(self, text):
        self.page.wait_for("document.getElementById('console-state').textContent.includes(%r)" % text,
                           "the console's state %r" % text)

    def key(self, label):
        self.page.click("#keys button[data-key='%s']" % label)

    def wait_page_alert(self, node):
        self.page.wait_for("!document.getElementById('page-alert').hidden && "
                           "document.getElementById('page-text').textContent.includes(%r)" % node,
                           "the page alert for " + node, timeout=40)
        return self.page.evaluate("window.__alerts")


class WebConsole(e2e.ClientTest):
    helpers = ("web", "bbs1", "bbs2")

    def setUp(self):
        super().setUp()
        self.browsers = []
        try:
            Browser(self.root, env=self.env).close()
        except BrowserMissing as e:
            self.skipTest(str(e))
        bbs = os.path.join(self.root, "bbs")
        self.run_dir = os.path.join(self.root, "run")
        os.mkdir(self.run_dir, 0o700)
        # Node 2: a configuration, a drop directory and a TriBBS node of its own.
        door = os.path.join(bbs, "door")
        with open(os.path.join(door, "REZADI.CFG"), "rb") as f:
            config = f.read()
        with open(os.path.join(door, "NODE2.CFG"), "wb") as f:
            f.write(config.replace(b"NODE1", b"NODE2"))
        subprocess.run(["cp", "-r", os.path.join(bbs, "TRIBBS", "NODE1"), os.path.join(bbs, "TRIBBS", "NODE2")],
                       check=True)
        env = e2e.at_noon(self.env)
        for node, caller, bbs_attr in ((1, "Joe Caller", "bbs1"), (2, "Mary Jones", "bbs2")):
            port = free_port()
            script = os.path.join(self.root, "node%d.sh" % node)
            config_name = "REZADI.CFG" if node == 1 else "NODE2.CFG"
            with open(script, "w") as f:
                f.write("exec sh " + " ".join(map(shlex.quote, [
                    LAUNCHER, "-T", "-n", str(node), "-f", config_name, "-r", os.path.abspath(e2e.REZADI),
                    "-u", caller, "-c", os.path.join(self.run_dir, "node%d.sock" % node), bbs, "--",
                    "--speaker=bell"])) + "\n")
            setattr(self, bbs_attr, subprocess.Popen(
                ["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port, "EXEC:sh " + script],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            e2e.wait_until(lambda: listening(port), "the BBS of node %d" % node)
            self.tmux.start("caller%d" % node, e2e.CP437_CALLER + ["telnet", "127.0.0.1", str(port)])
        for node in (1, 2):
            self.tmux.wait_for("caller%d" % node, "Press Any Key To Continue")
        self.web_stderr = os.path.join(self.root, "web.stderr")
        with open(self.web_stderr, "wb") as err:
            self.web = subprocess.Popen([REZADI_WEB, "--listen=127.0.0.1:0", "--consoles=" + self.run_dir,
                                         "--token-file=" + os.path.join(self.root, "web-token")],
                                        env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=err)
        said = said_on(self.web_stderr, re.compile(r"log in at (http://127\.0\.0\.1:(\d+)/#login=\S+)"))
        self.link, self.origin = said.group(1), "http://127.0.0.1:" + said.group(2)

    def tearDown(self):
        for browser in self.browsers:
            browser.close()
        super().tearDown()

    def test_the_sysop_answers_a_page_from_the_browser(self):
        first = Sysop(self)
        first.log_in(self.link)
        for node in ("node1", "node2"):
            first.wait_state(node, "idle")

        first.open("node1")
        title = first.wait_terminal("Press Any Key To Continue")
        self.assertIn("BBS Name : The Rezadi Example BBS", title)
        self.assertIn("╔══", title, "the title art's frame")
        first.wait_state("node1", "open")

        # A second browser, a phone's: node 1 is the first one's.
        second = Sysop(self, phone=True)
        second.log_in(self.link)
        second.open("node1")
        second.wait_console_state("the node is open in another browser")
        second.page.click("#detach")

        # A sysop attached to node 2 from a terminal keeps it from the browser.
        self.tmux.start("sysop2", [e2e.REZADI, "--attach=" + os.path.join(self.run_dir, "node2.sock")])
        self.tmux.wait_for("sysop2", "Press Any Key To Continue")
        second.wait_state("node2", "attached")
        second.open("node2")
        second.wait_console_state("another sysop is attached to this console")
        second.page.click("#detach")
        self.tmux.keys("sysop2", "C-]", "q")
        second.wait_state("node2", "idle")

        # Node 1's caller pages: the open terminal's bell.
        self.caller_pages("caller1")
        alerts = first.wait_page_alert("node1")
        self.assertIn("Page on node1", alerts["notifications"])
        self.assertEqual(alerts["sweeps"][:4], [1500, 500, 1500, 500], "the tone rises and falls")

        # F10 from the on-screen button, then a chat both ways.
        first.key("F10")
        self.tmux.wait_for("caller1", "[ Chat Mode ]", timeout=60)
        first.page.evaluate("document.querySelector('#terminal textarea').focus()")
        first.page.type_text("hello from the web")
        self.tmux.wait_for("caller1", "hello from the web")
        self.tmux.keys("caller1", "hi sysop")
        first.wait_terminal("hi sysop")
        first.key("Esc")
        self.tmux.wait_for("caller1", "Selection [── 1,2,3")

        # Node 2's caller pages while the second browser has no node open:
        # the watching connection heard it.
        self.caller_pages("caller2")
        alerts = second.wait_page_alert("node2")
        # The phone heard node 1's page too, open in the other browser.
        second.page.wait_for("window.__alerts.notifications.length == 2", "the phone's notifications")
        self.assertEqual(second.page.evaluate("window.__alerts.notifications"),
                         ["service worker: Page on node1", "service worker: Page on node2"])

        # Detached, node 1 is free: the second browser opens it and is
        # painted the whole screen.
        first.page.click("#detach")
        second.wait_state("node1", "idle")
        second.open("node1")
        second.wait_terminal("Selection")
        second.wait_state("node1", "open")

    def caller_pages(self, caller):
        self.tmux.keys(caller, "x")
        self.tmux.wait_for(caller, "For Chat !")
        self.tmux.keys(caller, "x")
        self.tmux.wait_for(caller, "Selection [── 1,2,3")
        self.tmux.keys(caller, "2")
        self.tmux.wait_for(caller, "like to do that?  (N/y)")
        self.tmux.keys(caller, "y")


if __name__ == "__main__":
    e2e.run_tests()
