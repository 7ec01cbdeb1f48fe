// The page's service worker: keeps this build's site files in one cache, so that after
// a first visit the page loads and plays with no network, straight from the cache.
// The build writes the version (a hash of the site's files) and the list of files; a
// new build has a new version, whose worker fetches the files again, takes over the
// open pages and deletes the caches of older builds.
'use strict';
const version = '@SITE_VERSION@';
const files = [@SITE_FILES@];
const cachePrefix = 'zorpdemo-';
const cacheName = cachePrefix + version;

self.addEventListener('install', event => {
  // Revalidated with the server, never taken unchecked from the browser's HTTP cache,
  // so that the cache holds one build's files and no older ones.
  event.waitUntil(caches.open(cacheName)
    .then(cache => cache.addAll(files.map(file => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith(cachePrefix) && name !== cacheName)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The folder's own address is the page, whatever its query (?autostart=1, ?hold=N).
  const key = url.pathname.endsWith('/') ? new URL('index.html', url).href : url.href;
  event.respondWith(caches.open(cacheName)
    .then(cache => cache.match(key, { ignoreSearch: true }))
    .then(cached => cached || fetch(request)));
});
