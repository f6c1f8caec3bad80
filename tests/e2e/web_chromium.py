"""Headless Chromium driven over the DevTools protocol on a pipe
(--remote-debugging-pipe: JSON messages ended by NUL on descriptors 3 and
4), for the browser tests of rezadi-web. Nothing but the standard library.

The browser is $CHROMIUM, else chromium on PATH, else Debian's chromium that
web/deps.sh unpacked into ~/.cache/rezadi (the packages cannot be installed
beside luit on Debian 12)."""
import fcntl
import glob
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class BrowserMissing(Exception):
    pass


def find_chromium():
    found = os.environ.get("CHROMIUM") or shutil.which("chromium")
    if found:
        return found
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    unpacked = sorted(glob.glob(os.path.join(cache, "rezadi", "chromium-*", "usr", "lib", "chromium", "chromium")))
    if unpacked:
        return unpacked[-1]
    raise BrowserMissing("no Chromium: set CHROMIUM, put chromium on PATH or run make deps")


def _high(fd):
    """fd moved to 10 or above, out of the way of descriptors 3 and 4
    (and closed at exec: only the copies on 3 and 4 are Chromium's)."""
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


class Browser:
    """One Chromium with a new empty profile; close() ends it."""

    def __init__(self, directory, env=None):
        self.profile = tempfile.mkdtemp(prefix="chromium-", dir=directory)
        commands_r, commands_w = map(_high, os.pipe())
        replies_r, replies_w = map(_high, os.pipe())
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile,
                 "--remote-debugging-pipe", "--autoplay-policy=no-user-gesture-required", "--mute-audio"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses root
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        def pipe_on_3_and_4():
            os.dup2(commands_r, 3)
            os.dup2(replies_w, 4)

        self.proc = subprocess.Popen([find_chromium()] + flags + ["about:blank"], preexec_fn=pipe_on_3_and_4,
                                     close_fds=False, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                     env=env)
        os.close(commands_r)
        os.close(replies_w)
        self.out = os.fdopen(commands_w, "wb", buffering=0)
        self.replies = os.fdopen(replies_r, "rb", buffering=0)
        self.next_id = 0
        self.answers = {}
        self.events = []
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        try:
            self.call("Browser.getVersion", timeout=30)
        except Exception as e:
            with open(os.path.join(self.profile, "chromium.log"), "rb") as f:
                said = f.read().decode(errors="replace")[-2000:]
            self.close()
            raise BrowserMissing("Chromium does not start: %s\n%s" % (e, said))

    def _read(self):
        pending = b""
        while True:
            chunk = self.replies.read(65536)
            if not chunk:
                break
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                reply = json.loads(message)
                with self.lock:
                    if "id" in reply:
                        self.answers[reply["id"]] = reply
                    else:
                        self.events.append(reply)
                    self.lock.notify_all()
        with self.lock:
            self.lock.notify_all()

    def call(self, method, params=None, session=None, timeout=20):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.out.write(json.dumps(message).encode() + b"\0")
        end = time.time() + timeout
        with self.lock:
            while ident not in self.answers:
                if time.time() > end or not self.reader.is_alive():
                    raise AssertionError("no answer from Chromium to " + method)
                self.lock.wait(0.1)
            reply = self.answers.pop(ident)
        if "error" in reply:
            raise AssertionError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def page(self):
        """A new tab."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, session)

    def grant_notifications(self, origin):
        self.call("Browser.grantPermissions", {"origin": origin, "permissions": ["notifications"]})

    def close(self):
        try:
            self.out.close()  # Chromium ends when its pipe closes
        except OSError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session
        self.call("Page.enable")
        self.call("Runtime.enable")

    def call(self, method, params=None, timeout=20):
        return self.browser.call(method, params, session=self.session, timeout=timeout)

    def before_scripts(self, source):
        """Script run in every document of this tab before the page's own."""
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def navigate(self, url):
        self.call("Page.navigate", {"url": url})

    def evaluate(self, expression, gesture=False):
        """The value of a JavaScript expression (a promise awaited); gesture:
        as if the user had clicked, which sound and notifications want."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True, "userGesture": gesture})
        if "exceptionDetails" in result:
            raise AssertionError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, what, timeout=20.0):
        """Waits until the expression is truthy; returns its value."""
        end = time.time() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.time() > end:
                raise AssertionError("the page never showed %s (%s)" % (what, expression))
            time.sleep(0.05)

    def click(self, selector):
        self.evaluate("document.querySelector(%s).click()" % json.dumps(selector), gesture=True)

    def type_text(self, text):
        """Text typed at the focused element, as a keyboard would."""
        self.call("Input.insertText", {"text": text})

    def press_enter(self):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": "Enter", "code": "Enter",
                                                 "windowsVirtualKeyCode": 13, "text": "\r" if kind == "keyDown" else ""})
