// rezadi-web's page: the nodes and their states, a page's alert (on the
// page, as a notification, and the rising and falling tone), and a terminal
// for the node the sysop opens.
"use strict";

// What rezadi --attach sends from an xterm for the door's sysop keys; a
// phone's keyboard has none of them.
const SYSOP_KEYS = [
  ["F6", "\x1b[17~", "five minutes more for the caller"],
  ["F7", "\x1b[18~", "five minutes less"],
  ["F9", "\x1b[20~", "end the door"],
  ["F10", "\x1b[21~", "chat with the caller"],
  ["Home", "\x1b[H", "the status line's help page"],
  ["Alt+D", "\x1bd", "a shell"],
  ["Esc", "\x1b", "end the chat"],
];

const STATES = {
  idle: "idle",
  open: "open in a browser",
  attached: "a sysop is attached elsewhere",
  unreachable: "no door answers",
};

const POLL_MS = 2000;
const PAGE_GAP_MS = 10000; // bells closer than this are one page

const $ = (id) => document.getElementById(id);
let pagesSeen = null; // node name -> pages counted, once the first list came
let lastAlert = {};
let audio = null;
let current = null; // {name, socket, terminal}
let pagedNode = null;

function show(id, visible) {
  $(id).hidden = !visible;
}

async function logIn(token) {
  const body = new URLSearchParams({ token });
  const r = await fetch("/login", { method: "POST", body, redirect: "manual", credentials: "same-origin" });
  if (r.type === "opaqueredirect" || r.ok) return null;
  return (await r.text()).replace(/^rezadi-web: /, "").trim() || "log-in refused (" + r.status + ")";
}

async function poll() {
  let r;
  try {
    r = await fetch("/api/nodes", { credentials: "same-origin", cache: "no-store" });
  } catch (e) {
    setTimeout(poll, POLL_MS);
    return;
  }
  if (r.status === 401) {
    showLogIn("");
    return;
  }
  if (r.ok) render((await r.json()).nodes);
  setTimeout(poll, POLL_MS);
}

function showLogIn(error) {
  show("login", true);
  show("board", false);
  show("logout", false);
  $("login-error").textContent = error;
}

function render(nodes) {
  show("login", false);
  show("logout", true);
  show("alerts", !alertsOn());
  show("board", current === null);
  show("no-nodes", nodes.length === 0);
  const list = $("nodes");
  list.replaceChildren();
  const counted = {};
  for (const node of nodes) {
    counted[node.name] = node.pages;
    const item = document.createElement("li");
    item.dataset.node = node.name;
    item.dataset.state = node.state;
    item.classList.toggle("paging", node.paging);
    const name = document.createElement("span");
    name.className = "name";
    name.textContent = node.name;
    const state = document.createElement("span");
    state.className = "state";
    state.textContent = STATES[node.state] || node.state;
    if (node.last_page) state.title = "last page " + new Date(node.last_page * 1000).toLocaleString();
    const open = document.createElement("button");
    open.type = "button";
    open.textContent = "Open";
    open.disabled = current !== null && current.name === node.name;
    open.addEventListener("click", () => openNode(node.name));
    item.append(name, state, open);
    list.append(item);
    if (pagesSeen !== null && node.pages > (pagesSeen[node.name] || 0)) alertPage(node.name);
  }
  pagesSeen = counted;
}

function alertsOn() {
  return audio !== null && (!("Notification" in window) || Notification.permission !== "default");
}

// Sound and notifications need a tap or click of the sysop's first.
async function turnOnAlerts() {
  if (!audio) audio = new AudioContext();
  await audio.resume();
  if ("Notification" in window && Notification.permission === "default") await Notification.requestPermission();
  show("alerts", !alertsOn());
}

function alertPage(name) {
  const now = Date.now();
  if (now - (lastAlert[name] || 0) < PAGE_GAP_MS) return;
  lastAlert[name] = now;
  pagedNode = name;
  $("page-text").textContent = "A caller pages you on " + name;
  show("page-alert", true);
  document.title = "Page on " + name + " - rezadi";
  if ("Notification" in window && Notification.permission === "granted") notify(name);
  playPageTone();
}

function notify(name) {
  const title = "Page on " + name;
  const options = { body: "A caller pages you.", tag: "rezadi-" + name };
  try {
    const note = new Notification(title, options);
    note.onclick = () => {
      window.focus();
      answerPage();
    };
  } catch (e) {
    // A phone's browser has no notifications but a service worker's.
    if ("serviceWorker" in navigator) navigator.serviceWorker.ready.then((r) => r.showNotification(title, options));
  }
}

// The door's page: the tone rises and falls.
function playPageTone() {
  if (!audio) return;
  const start = audio.currentTime + 0.05;
  const osc = audio.createOscillator();
  const gain = audio.createGain();
  osc.type = "square";
  gain.gain.value = 0.08;
  for (let sweep = 0; sweep < 4; sweep++) {
    const t = start + sweep * 0.8;
    osc.frequency.setValueAtTime(500, t);
    osc.frequency.linearRampToValueAtTime(1500, t + 0.4);
    osc.frequency.linearRampToValueAtTime(500, t + 0.8);
  }
  osc.connect(gain).connect(audio.destination);
  osc.start(start);
  osc.stop(start + 3.2);
}

function dismissPage() {
  show("page-alert", false);
  document.title = "rezadi";
}

function answerPage() {
  const name = pagedNode;
  dismissPage();
  if (name && (current === null || current.name !== name)) openNode(name);
}

function fontSize() {
  const width = Math.min(window.innerWidth - 16, 1200);
  return Math.max(6, Math.floor(width / 80 / 0.6));
}

function openNode(name) {
  closeNode();
  show("board", false);
  show("console", true);
  $("console-node").textContent = name;
  $("console-state").textContent = "connecting";
  const terminal = new Terminal({ cols: 80, rows: 25, fontSize: fontSize(), scrollback: 0, cursorBlink: false });
  terminal.open($("terminal"));
  const scheme = location.protocol === "https:" ? "wss://" : "ws://";
  const socket = new WebSocket(scheme + location.host + "/ws/" + encodeURIComponent(name));
  socket.binaryType = "arraybuffer";
  current = { name, socket, terminal };
  const encoder = new TextEncoder();
  socket.onopen = () => {
    $("console-state").textContent = "attached";
    terminal.focus();
  };
  socket.onmessage = (e) => terminal.write(new Uint8Array(e.data));
  socket.onclose = (e) => {
    if (!current || current.socket !== socket) return;
    $("console-state").textContent = e.reason || (e.code === 1000 ? "detached" : "the connection was lost");
    $("console").dataset.closed = "yes";
  };
  terminal.onData((data) => {
    if (socket.readyState === WebSocket.OPEN) socket.send(encoder.encode(data));
  });
  terminal.onBinary((data) => {
    if (socket.readyState === WebSocket.OPEN) socket.send(Uint8Array.from(data, (c) => c.charCodeAt(0)));
  });
  terminal.onBell(() => alertPage(name));
  delete $("console").dataset.closed;
}

function closeNode() {
  if (!current) return;
  current.socket.close(1000);
  current.terminal.dispose();
  current = null;
}

function sendKey(sequence) {
  if (current && current.socket.readyState === WebSocket.OPEN) {
    current.socket.send(new TextEncoder().encode(sequence));
    current.terminal.focus();
  }
}

function setUp() {
  for (const [label, sequence, what] of SYSOP_KEYS) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.title = what;
    button.dataset.key = label;
    button.addEventListener("click", () => sendKey(sequence));
    $("keys").append(button);
  }
  $("detach").addEventListener("click", () => {
    closeNode();
    show("console", false);
    show("board", true);
  });
  $("alerts").addEventListener("click", turnOnAlerts);
  $("page-open").addEventListener("click", answerPage);
  $("page-dismiss").addEventListener("click", dismissPage);
  $("logout").addEventListener("click", async () => {
    closeNode();
    await fetch("/logout", { method: "POST", redirect: "manual", credentials: "same-origin" });
    location.reload();
  });
  $("login-form").addEventListener("submit", async (e) => {
    e.preventDefault();
    const error = await logIn($("token").value);
    $("token").value = "";
    if (error) showLogIn(error);
    else poll();
  });
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("/sw.js").catch(() => {});
  // Any tap may turn the sound on, as the browser allows it only then.
  document.addEventListener("pointerdown", () => { if (!audio) turnOnAlerts(); }, { once: true });
}

// The log-in link carries the secret after '#', which never reaches a
// server or a proxy's log; it leaves the address bar at once.
async function logInFromLink() {
  const match = location.hash.match(/^#login=(.+)$/);
  if (!match) return true;
  history.replaceState(null, "", location.pathname);
  const error = await logIn(decodeURIComponent(match[1]));
  if (error) showLogIn(error);
  return !error;
}

async function main() {
  setUp();
  window.addEventListener("hashchange", async () => {
    if (location.hash.startsWith("#login=") && (await logInFromLink())) poll();
  });
  if (await logInFromLink()) poll();
}

main();
