// rezadi-web's service worker. It does one thing: a phone's browser shows a
// page's notification only through a service worker, and a tap on it
// brings the page back.
"use strict";

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));
self.addEventListener("notificationclick", (event) => {
  event.notification.close();
  event.waitUntil(self.clients.matchAll({ type: "window" }).then((pages) => {
    for (const page of pages) if ("focus" in page) return page.focus();
    return self.clients.openWindow("/");
  }));
});
