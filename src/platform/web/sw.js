// The offline worker: after the first visit the page and every file it loads
// come from a cache of this build's copies, so the game starts without a
// network. The build writes the hash of those files into VERSION (the cache's
// name), so a new build is a new worker: it fills a cache of its own, and when
// it takes over it deletes the old build's. Paths are relative to the worker,
// so the game may live in any directory of a site.
'use strict';
var VERSION = '@VERSION@';
var FILES = [@FILES@];
var CACHE = 'kestavim-' + VERSION;
var PREFIX = 'kestavim-';

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Straight from the server, never from the browser's own cache of an older build.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf(PREFIX) === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The shipped files by their name within the worker's directory; the page's
// address options (?embed, ?seed=...) do not make another page.
function shippedName(url) {
  var base = self.registration.scope;
  if (url.indexOf(base) !== 0) return null;
  var name = url.slice(base.length).replace(/[?#].*$/, '');
  if (name === '') name = 'index.html';
  return FILES.indexOf(name) >= 0 ? name : null;
}

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  var name = shippedName(event.request.url);
  if (!name) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (hit) { return hit || fetch(event.request); });
  }));
});
