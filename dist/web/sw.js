// Keeps the game playable offline: every file the page fetches is stored
// as it comes, and served from the store only when the network fails, so
// a page that is online always gets the files as they are now.
'use strict';
const STORE = 'kx52';
// The whole site, stored when the worker is installed: the first visit
// fetched these before the worker was there to see them.
const SITE = ['./', 'index.html', 'page.js', 'kx52.js', 'kx52.wasm', 'kx52.cpp',
  'sounds.dat', 'tapeswirl.mod', 'favicon.ico', 'favicon-16.png', 'favicon-32.png',
  'icon-128.png'];

self.addEventListener('install', (event) => {
  self.skipWaiting();
  event.waitUntil(caches.open(STORE).then((store) => store.addAll(SITE)).catch(() => {}));
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const store = await caches.open(STORE);
    try {
      const response = await fetch(event.request);
      if (response.ok) await store.put(event.request, response.clone());
      return response;
    } catch (e) {
      const kept = await store.match(event.request, { ignoreSearch: true });
      if (kept) return kept;
      throw e;
    }
  })());
});
