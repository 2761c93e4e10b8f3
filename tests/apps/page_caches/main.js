// The request caches of pages on a loopback server, in two runs on one
// user-data directory. The first (CACHE_RUN=store) checks the Cache API as
// web code uses it, that another origin and another session see none of
// it and that clearing a session's cache storage empties it, and leaves an
// entry in a persistent and an in-memory session, and that a page of a
// plain-HTTP origin that is no loopback host (and its worker) has no
// request caches, as no secure context has; the second
// (CACHE_RUN=read) finds the persistent one only. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

// A dedicated worker and a service worker reach their origin's caches.
const scripts = {
  '/worker.js': `onmessage = async () => {
    const cache = await caches.open('w');
    await cache.put('/from-worker', new Response('worker'));
    const hit = await caches.match('/a?x=1');
    postMessage([typeof caches, self.Cache === cache.constructor,
      hit ? await hit.text() : null]);
  };`,
  '/sw.js': `addEventListener('install', (event) => event.waitUntil(
    caches.open('sw').then((cache) =>
      cache.put('/from-sw', new Response('service worker')))));`,
};

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://x');
  if (url.pathname === '/missing') {
    response.writeHead(404);
    response.end('no');
    return;
  }
  if (scripts[url.pathname]) {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end(scripts[url.pathname]);
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/plain', 'X-Path': url.pathname });
  response.end(url.pathname === '/' ? '<!doctype html><p>page' : `body of ${url.pathname}`);
});
let port = 0;

async function open(origin, partition) {
  const window = new WebPageWindow({ show: false, webPreferences: { partition } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/`, {});
  });
  return window;
}
const run = (window, script) => window.webContents.mainFrame.runScriptInWindow(script);

// Each row: [name, page script (an async function body), its answer].
const rows = [
  ['globals', `return [typeof caches, caches instanceof CacheStorage,
    String(caches), typeof Cache, Object.keys(window).includes('caches'),
    await new Promise((resolve) => { try { new Cache(); } catch (e) { resolve(e.name); } })]`,
  ['object', true, '[object CacheStorage]', 'function', true, 'TypeError']],
  ['put and match by URL', `const cache = await caches.open('v1');
    await cache.put('/a?x=1', new Response('alpha', { headers: { 'X-Kept': 'yes' } }));
    const hit = await cache.match('/a?x=1#part');
    return [cache instanceof Cache, await hit.text(), hit.headers.get('x-kept'),
      hit.url === location.origin + '/a?x=1', await cache.match('/a') === undefined,
      await (await cache.match('/a', { ignoreSearch: true })).text()]`,
  [true, 'alpha', 'yes', true, true, 'alpha']],
  ['methods', `const cache = await caches.open('v1');
    const post = new Request('/a?x=1', { method: 'POST' });
    return [await cache.match(post) === undefined,
      await (await cache.match(post, { ignoreMethod: true })).text()]`,
  [true, 'alpha']],
  ['vary', `const cache = await caches.open('v1');
    const ask = (kind) => new Request('/v', { headers: { 'X-Kind': kind } });
    await cache.put(ask('one'), new Response('one', { headers: { Vary: 'X-Kind' } }));
    return [await (await cache.match(ask('one'))).text(),
      await cache.match(ask('two')) === undefined,
      await (await cache.match(ask('two'), { ignoreVary: true })).text()]`,
  ['one', true, 'one']],
  ['refused puts', `const cache = await caches.open('v1');
    const why = (p) => p.then(() => 'stored', (e) => e.name);
    const used = new Response('x'); await used.text();
    return [await why(cache.put('data:text/plain,x', new Response('x'))),
      await why(cache.put(new Request('/p', { method: 'POST' }), new Response('x'))),
      await why(cache.put('/p', new Response('x', { status: 206 }))),
      await why(cache.put('/p', new Response('x', { headers: { Vary: '*' } }))),
      await why(cache.put('/p', used)),
      await why(cache.add('data:text/plain,x')),
      await cache.match('/p') === undefined]`,
  ['TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError', true]],
  ['bodies and statuses kept whole', `const cache = await caches.open('v1');
    const bytes = new Uint8Array(1 << 20).map((_, i) => (i * 7) & 255);
    await cache.put('/bin', new Response(bytes));
    await cache.put('/made', new Response('m', { status: 201, statusText: 'Made' }));
    const back = new Uint8Array(await (await cache.match('/bin')).arrayBuffer());
    const made = await cache.match('/made');
    return [back.length, back.every((b, i) => b === ((i * 7) & 255)),
      made.status, made.statusText]`,
  [1 << 20, true, 201, 'Made']],
  ['add, addAll and replacing', `const cache = await caches.open('v2');
    await cache.addAll(['/b', '/c']);
    await cache.add('/b');
    const failed = await cache.addAll(['/d', '/missing']).then(() => 'stored', (e) => e.name);
    const keys = (await cache.keys()).map((r) => new URL(r.url).pathname);
    return [keys, failed, await (await cache.match('/c')).text(),
      (await cache.match('/c')).headers.get('x-path'),
      (await cache.matchAll()).length]`,
  [['/c', '/b'], 'TypeError', 'body of /c', '/c', 2]],
  ['storage', `const v2 = await caches.open('v2');
    const first = [await caches.keys(), await caches.has('v2'), await caches.has('none'),
      await (await caches.match('/b')).text(),
      await caches.match('/a?x=1', { cacheName: 'v2' }) === undefined,
      await (await caches.match('/a?x=1', { cacheName: 'v1' })).text()];
    const deleted = [await v2.delete('/b'), await v2.delete('/b'),
      await caches.delete('v2'), await caches.delete('v2'), await caches.keys()];
    return [first, deleted]`,
  [[['v1', 'v2'], true, false, 'body of /b', true, 'alpha'],
    [true, false, true, false, ['v1']]]],
  ['workers', `const worker = new Worker('/worker.js');
    worker.postMessage('go');
    const fromWorker = await new Promise((resolve) => { worker.onmessage = (e) => resolve(e.data); });
    await navigator.serviceWorker.register('/sw.js');
    await navigator.serviceWorker.ready;
    const fromService = await caches.match('/from-sw', { cacheName: 'sw' });
    const opaque = new Worker('data:text/javascript,' + encodeURIComponent(
      'caches.keys().then(() => postMessage("read"), (e) => postMessage(e.name))'));
    const fromOpaque = await new Promise((resolve) => { opaque.onmessage = (e) => resolve(e.data); });
    return [fromWorker, fromOpaque, await (await caches.match('/from-worker')).text(),
      fromService ? await fromService.text() : null, await caches.keys()]`,
  [['object', true, 'alpha'], 'SecurityError', 'worker', 'service worker', ['v1', 'w', 'sw']]],
];

async function tableChecks() {
  const window = await open(`http://127.0.0.1:${port}`, 'persist:caches');
  for (const [name, script, expected] of rows) {
    const got = await run(window, `(async () => { ${script} })()`)
      .catch((e) => `threw ${e.message}`);
    expect(name, got, expected);
  }
  // Another origin of the same session, and the same origin of another
  // session, see none of it.
  const other = await open(`http://localhost:${port}`, 'persist:caches');
  const elsewhere = await open(`http://127.0.0.1:${port}`, 'persist:elsewhere');
  for (const [name, shown] of [['other origin', other], ['other session', elsewhere]]) {
    expect(name, await run(shown, `(async () => [await caches.keys(),
      await caches.match('/a?x=1') === undefined, await caches.has('v1')])()`),
    [[], true, false]);
  }
  // Clearing the session's cache storage empties it, for an origin or all.
  await run(other, `caches.open('theirs').then(() => true)`);
  await session.fromPartition('persist:caches').clearStorageData({
    origin: `http://localhost:${port}`, storages: ['cachestorage'] });
  expect('cleared for the origin', [await run(other, 'caches.keys()'),
    await run(window, 'caches.keys()')], [[], ['v1', 'w', 'sw']]);
  await session.fromPartition('persist:caches').clearStorageData({ storages: ['localstorage'] });
  expect('other kinds cleared', await run(window, 'caches.keys()'), ['v1', 'w', 'sw']);
  await session.fromPartition('persist:caches').clearStorageData({ storages: ['cachestorage'] });
  expect('cleared for all', await run(window, 'caches.keys()'), []);
  for (const shown of [window, other, elsewhere]) shown.destroy();
}

// A page of http://insecure.test (served by the session's handler) and its
// dedicated worker: no secure context, no caches.
async function insecureChecks() {
  const partition = 'insecure';
  session.fromPartition(partition).protocol.interceptStringProtocol('http',
    (request, answer) => {
      const { pathname } = new URL(request.url);
      answer(pathname === '/worker.js'
        ? { mimeType: 'text/javascript', data: `postMessage([typeof caches,
          'caches' in self, typeof Cache, typeof CacheStorage,
          isSecureContext])` }
        : { mimeType: 'text/html', data: '<p>insecure</p>' });
    });
  const window = await open('http://insecure.test', partition);
  expect('no secure context, no caches', await run(window, `(async () => [
    typeof caches, 'caches' in window, typeof Cache, typeof CacheStorage,
    isSecureContext, await new Promise((resolve) => {
      new Worker('/worker.js').onmessage = (event) => resolve(event.data);
    })])()`), ['undefined', false, 'undefined', 'undefined', false,
    ['undefined', false, 'undefined', 'undefined', false]]);
  window.destroy();
}

// What a second run finds: the persistent session's entry only.
const kept = `(async () => { const hit = await caches.match('/kept');
  return [await caches.keys(), hit ? await hit.text() : null]; })()`;

app.whenReady().then(async () => {
  const portFile = path.join(app.getPath('userData'), 'cache-test-port');
  const storing = process.env.CACHE_RUN === 'store';
  await new Promise((resolve) => server.listen(
    storing ? 0 : Number(fs.readFileSync(portFile, 'utf8')), '127.0.0.1', resolve));
  port = server.address().port;
  try {
    if (storing) {
      fs.writeFileSync(portFile, String(port));
      await tableChecks();
      await insecureChecks();
      for (const partition of ['persist:caches', 'in-memory']) {
        const window = await open(`http://127.0.0.1:${port}`, partition);
        await run(window, `caches.open('kept').then((c) =>
          c.put('/kept', new Response('${partition}')))`);
        window.destroy();
      }
    } else {
      for (const [partition, expected] of [
        ['persist:caches', [['kept'], 'persist:caches']], ['in-memory', [[], null]]]) {
        const window = await open(`http://127.0.0.1:${port}`, partition);
        expect(`second run, ${partition}`, await run(window, kept), expected);
        window.destroy();
      }
    }
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
