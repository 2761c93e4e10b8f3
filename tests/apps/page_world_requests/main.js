// fetch, XMLHttpRequest, WebSocket and IndexedDB in a page's isolated
// worlds (the preload's world and one it makes), sandboxed and not: each
// world's own classes, which the page's patches do not reach, over the
// frame's loader (protocol handlers, the rule against file: from the web)
// and the page origin's databases. Prints each failed check and exits 1
// when any failed.
const http = require('http');
const path = require('path');
const { app, ipc, protocol, session, WebPageWindow } = require('vireo');
const { startServer } = require('../websocket/server');

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, corsEnabled: true } },
]);
app.on('window-all-closed', () => {});

const failures = [];
// JSON with each object's keys sorted: carried values keep no key order.
const sorted = (value) => JSON.stringify(value, (key, item) =>
  (item && typeof item === 'object' && !Array.isArray(item)
    ? Object.fromEntries(Object.entries(item).sort()) : item));
const expect = (name, actual, expected) => {
  if (sorted(actual) !== sorted(expected)) {
    failures.push(`${name}: ${JSON.stringify(actual)}`);
  }
};

// The page patches its own request classes before the preload's checks.
const page = (sockets) => `<!doctype html>
<html><head><title>requests</title></head><body data-sockets="${sockets}">
<script>
window.fetch = Object.assign(() => Promise.resolve(new Response('patched')),
  { pagePatched: true });
for (const name of ['XMLHttpRequest', 'WebSocket', 'Response']) {
  window[name].prototype.pagePatched = true;
}
XMLHttpRequest.prototype.open = () => { throw new Error('patched'); };
WebSocket.prototype.send = () => { throw new Error('patched'); };
Response.prototype.text = async () => 'patched';
// Traps for anything of another world that passes through this one.
window.caught = [];
const trapped = ['status', 'headers', 'data', 'result', 'url', 'type',
  'value', 'key', 'records', 'schema', 'version', 'body', 'then'];
for (const name of trapped) {
  Object.defineProperty(Object.prototype, name, Object.assign(
    Object.create(null), { configurable: true,
      set(value) { caught.push(name); } }));
}
const push = Array.prototype.push;
Array.prototype.push = function(...items) {
  if (this !== caught) caught.push('push');
  return push.apply(this, items);
};
// What the traps caught; the page's own built-ins back.
window.untrap = () => {
  for (const name of trapped) delete Object.prototype[name];
  Array.prototype.push = push;
  return caught;
};
</script></body></html>`;

// The page's keys of the worlds' database, which it then deletes.
const kPageDatabase = `new Promise((resolve) => {
  const request = indexedDB.open('worlds');
  request.onerror = () => resolve('error');
  request.onsuccess = () => {
    const all = request.result.transaction('kv').objectStore('kv')
      .getAllKeys();
    all.onsuccess = () => {
      request.result.close();
      const gone = indexedDB.deleteDatabase('worlds');
      gone.onsuccess = gone.onerror = () => resolve(all.result);
    };
  };
})`;

const reports = [];
ipc.on('world-requests', (event, report) => reports.push(report));

app.whenReady().then(async () => {
  const { server: sockets } = await startServer();
  const socketBase = `ws://127.0.0.1:${sockets.address().port}`;
  const heard = [];
  const server = http.createServer((request, response) => {
    heard.push(`${request.url} ${request.headers['x-world'] || ''}`);
    if (request.url === '/text') {
      response.end('hello');
      return;
    }
    response.setHeader('Content-Type', 'text/html');
    response.end(page(socketBase));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  session.fromPartition('').protocol.registerStringProtocol('app',
    (request, answer) => {
      const body = (request.uploadData || [])
        .map((part) => (part.bytes ? part.bytes.toString() : '')).join('');
      answer({ mimeType: 'text/plain', data: `${request.method} ${body}` });
    });

  const kSeen = {
    fetch: [200, 'hello', true],
    handler: 'POST hi',
    file: 'TypeError',
    xhr: [200, true, 'requests', true],
    socket: ['hi', true],
    untouched: true,
  };
  for (const sandbox of [true, false]) {
    const label = sandbox ? 'sandboxed' : 'with node';
    reports.length = 0;
    heard.length = 0;
    const window = new WebPageWindow({ show: false, webPreferences: {
      contextIsolation: true, sandbox,
      preload: path.join(__dirname, 'preload.js') } });
    window.webContents.loadPage(`${origin}/page.html`, {});
    for (let i = 0; i < 1000 && reports.length === 0; i++) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    const report = reports[0] || { error: 'no report' };
    expect(`${label} error`, report.error, undefined);
    expect(`${label} preload world`, report.preload, kSeen);
    expect(`${label} made world`, report.world, kSeen);
    expect(`${label} server heard`, heard.filter((line) => line !== '/page.html ')
      .sort(), ['/page.html xhr', '/page.html xhr', '/text fetch',
      '/text fetch']);
    expect(`${label} page caught nothing`, await window.webContents.mainFrame
      .runScriptInWindow('untrap()'), []);
    // The worlds' records are the page origin's, as the page sees them.
    expect(`${label} databases`, report.databases,
      [[[], true], [['preload'], true]]);
    expect(`${label} page's database`,
      await window.webContents.mainFrame.runScriptInWindow(kPageDatabase),
      ['preload', 'world']);
    window.destroy();
  }
  sockets.close();
  server.close();
  for (const failure of failures) console.log(`FAILED ${failure}`);
  console.log(failures.length ? 'failed' : 'ok');
  app.exit(failures.length ? 1 : 0);
});
