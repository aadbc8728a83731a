// Keeps the game playable offline: the bundle is cached whole when this worker installs, then
// served from the cache first, the network only for what the cache lacks. The build writes a
// hash of the bundle in place of the placeholder (stamp.cmake), so each new bundle gets a cache
// of its own and the old one is deleted once the new worker takes over.
'use strict';

const kBuild = '__CONVOY_BUILD__';
const kCachePrefix = 'convoy-';
const kCache = kCachePrefix + kBuild;
// precache:begin (stamp.cmake checks that each of these is in the bundle)
const kFiles = [
    'index.html',
    'shell.js',
    'convoy.js',
    'convoy.wasm',
    'convoy.data',
    'manifest.webmanifest',
    'icons/icon-192.png',
    'icons/icon-512.png',
];
// precache:end

self.addEventListener('install', (event) => {
    // cache: 'reload' skips the HTTP cache, which may still hold files of the previous bundle.
    event.waitUntil(caches.open(kCache).then((cache) =>
        cache.addAll(kFiles.map((file) => new Request(file, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names
            .filter((name) => name.startsWith(kCachePrefix) && name !== kCache)
            .map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
        return;
    }
    // The shell page is one entry, whatever the query it is opened with (?autoplay&seed=7).
    const url = new URL(request.url);
    const page = new URL('index.html', self.registration.scope);
    const isPage = url.pathname === page.pathname || url.href.split('?')[0] === self.registration.scope;
    const cached = isPage ? caches.match(page.href, {cacheName: kCache}) : caches.match(request, {cacheName: kCache});
    event.respondWith(cached.then((response) => response || fetch(request)));
});
