// Offline support for browser mode: keeps the front-end files in one cache
// and answers from it only when the network fails (network first).
const CACHE_NAME = 'vontrel-kelmora-v2';
const OFFLINE_FILES = [
  './',
  './app.html',
  './restaurant-app.js',
  './brand-logo.webp',
  './login-restaurant.webp',
  './brand-icon-192.png',
  './brand-icon-512.png',
  './manifest.webmanifest',
];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE_NAME)
      .then((cache) => cache.addAll(OFFLINE_FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE_NAME).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

async function fromCache(request) {
  const stored = await caches.match(request);
  if (stored) return stored;
  const page = await caches.match(new URL('./app.html', self.location).href);
  if (page) return page;
  return Response.error();
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        const copy = response.clone();
        caches.open(CACHE_NAME).then((cache) => cache.put(request, copy)).catch(() => {});
        return response;
      })
      .catch(() => fromCache(request)),
  );
});
