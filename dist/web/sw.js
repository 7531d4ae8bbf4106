// Keeps the game playable offline, and lets a new build in. The files of
// a build lie in a folder named after their contents (BUILD), so they
// never change: they come from the store, and the network when missing.
// The page itself (index.html) and version.json always go to the server,
// past the browser's cache, and come from the store only offline. A new
// build is a new worker (this file names it), which takes over at once and
// drops the stores of the builds before it. A text or file shared with
// the installed app (the manifest's share target) is kept for the page it
// then opens. tools/lib/web_site.sh fills in BUILD and FILES.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const STORE = 'kx52-' + BUILD;
// Where a share waits for the page (page.js takes it): no build's store.
const SHARED = 'shared-kx52';

self.addEventListener('install', (event) => {
  self.skipWaiting();
  event.waitUntil(caches.open(STORE).then((store) => store.addAll(['./', './index.html', ...FILES])).catch(() => {}));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('kx52') && name !== STORE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// Keeps a copy of RESPONSE in this build's store, unless a newer worker
// has dropped that store: opening it then would make it anew, and an old
// build's files would lie there until the next update.
async function keep(key, response) {
  if (await caches.has(STORE)) await (await caches.open(STORE)).put(key, response);
}

// A file of the build: from the store, or from the network into it.
async function buildFile(request) {
  const kept = await caches.match(request, { cacheName: STORE });
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok) await keep(request, response.clone());
  return response;
}

// Anything else: from the server, revalidated; from the store offline.
async function freshFile(request) {
  try {
    const response = await fetch(request.url, { cache: 'no-cache' });
    if (response.ok) await keep(request.url, response.clone());
    return response;
  } catch (e) {
    const kept = await caches.match(request, { cacheName: STORE, ignoreSearch: true });
    if (kept) return kept;
    throw e;
  }
}

// A share (the form the manifest's share_target names): its first file,
// else its text, else its link, kept for the page, which the answer opens.
async function takeShare(request) {
  const form = await request.formData();
  const file = form.getAll('file').find((f) => typeof f !== 'string');
  const text = ['text', 'url', 'title'].map((k) => form.get(k)).find((v) => v);
  if (file || text) {
    const name = file ? file.name : 'shared text';
    const store = await caches.open(SHARED);
    await store.put(new URL('shared', self.registration.scope).href, new Response(file || text, { headers: { 'X-Name': encodeURIComponent(name) } }));
  }
  return Response.redirect(new URL('./?shared', self.registration.scope).href, 303);
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method === 'POST' && url.pathname === new URL('share', self.registration.scope).pathname) {
    event.respondWith(takeShare(event.request));
    return;
  }
  if (event.request.method !== 'GET') return;
  const inBuild = new URL(event.request.url).pathname.startsWith(
    new URL(BUILD + '/', self.registration.scope).pathname);
  event.respondWith(inBuild ? buildFile(event.request) : freshFile(event.request));
});
