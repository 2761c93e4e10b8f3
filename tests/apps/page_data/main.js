// A page's text and data globals in real renderers, served by a loopback
// server: URL over the runtime's parser (a table of the URL standard's own
// cases), text coding, base64, crypto, Blob, FileReader, FormData, fetch
// bodies and answers, object URLs kept to their origin, each world's own
// classes, and Node's own classes where a world has Node.js. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const failures = [];
// Compared with their keys in order: copies from a page come sorted.
const canonical = (value) => JSON.stringify(value, (key, v) =>
  (v && typeof v === 'object' && !Array.isArray(v)
    ? Object.fromEntries(Object.entries(v).sort(([a], [b]) =>
      (a < b ? -1 : 1)))
    : v));
const expect = (name, actual, expected) => {
  const a = canonical(actual);
  const e = canonical(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const cases = JSON.parse(fs.readFileSync(path.join(__dirname,
  'url_cases.json'), 'utf8'));
const pages = path.join(__dirname, 'pages');

const kNodePage = `<!doctype html><script>
window.report = (async () => {
  const echo = await fetch('/echo', { method: 'POST',
    body: new Blob(['nb'], { type: 'text/q' }) });
  return {
    URL: URL === require('url').URL,
    TextEncoder: TextEncoder === require('util').TextEncoder,
    atob: atob === require('buffer').atob,
    Blob: Blob === require('buffer').Blob,
    echo: await echo.json(),
  };
})();
</script>`;
const kPlainPage = `<!doctype html><script>
window.report = { objectUrl: URL.createObjectURL(new Blob(['x']))
  .startsWith('blob:' + origin + '/'), require: typeof require,
  encoded: [...new TextEncoder().encode('\\u00e9')] };
</script>`;

// The pages, and answers the fetches of the checks ask for.
const server = http.createServer((request, response) => {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    const url = request.url;
    if (url === '/data.html' || url === '/data.js') {
      response.writeHead(200, { 'Content-Type': url.endsWith('.js')
        ? 'text/javascript' : 'text/html' });
      response.end(fs.readFileSync(path.join(pages, url.slice(1))));
    } else if (url === '/node.html' || url === '/plain.html') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(url === '/node.html' ? kNodePage : kPlainPage);
    } else if (url === '/echo') {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify({ method: request.method,
        type: request.headers['content-type'] ?? null,
        body: [...Buffer.concat(chunks)],
        test: request.headers['x-test'] ?? null }));
    } else if (url === '/json') {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end('{"a":1}');
    } else if (url === '/redirect') {
      response.writeHead(302, { Location: '/json' });
      response.end();
    } else if (url === '/slow') {
      setTimeout(() => response.end('late'), 500);
    } else {
      response.writeHead(404);
      response.end('missing');
    }
  });
});

const reports = [];
ipc.on('preload-report', (event, report) => reports.push(report));

async function open(url, webPreferences = {}) {
  const window = new WebPageWindow({ show: false, webPreferences });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return window;
}

async function nextReport() {
  for (let i = 0; i < 400 && reports.length === 0; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return reports.shift() ?? null;
}

// The page's checks, its world beside a context-isolated preload.
async function dataChecks(origin, sandbox) {
  const label = sandbox ? 'sandboxed' : 'unsandboxed';
  reports.length = 0;
  const window = await open(`${origin}/data.html`, { contextIsolation: true,
    sandbox, preload: path.join(__dirname, 'preload.js') });
  const frame = window.webContents.mainFrame;
  await frame.runScriptInWindow(`run(${JSON.stringify(cases)})`);
  const results = await frame.runScriptInWindow('window.results');
  const report = await nextReport();
  window.destroy();
  if (sandbox) {
    // One run of the page's checks is enough.
    for (const line of results.failures) failures.push(line);
    for (const line of results.urlFailures) failures.push(`url ${line}`);
    expect('URL cases run', results.urlCases,
      cases.parse.length + cases.setters.length);
  }
  if (!report) {
    failures.push(`${label} preload: no report`);
    return;
  }
  expect(`${label} preload's own globals`, {
    missing: report.missing, href: report.href, string: report.string,
    encoded: report.encoded, blob: report.blob, decoded: report.decoded,
  }, { missing: [], href: 'http://h/a%20b', string: 'http://h/b',
    encoded: [0xC3, 0xA9], blob: 'x', decoded: 'hi' });
  // A preload with Node.js sees Node's own classes; a sandboxed one none.
  expect(`${label} preload's Node classes`, report.nodeOwn, sandbox
    ? undefined : { URL: true, URLSearchParams: true, TextEncoder: true,
      TextDecoder: true, atob: true, Blob: true, AbortController: true });
}

// An object URL is read by its own origin only.
async function objectUrlChecks(origin, otherOrigin) {
  const owner = await open(`${origin}/plain.html`);
  const other = await open(`${otherOrigin}/plain.html`);
  const url = await owner.webContents.mainFrame.runScriptInWindow(
    "URL.createObjectURL(new Blob(['secret']))");
  const read = (window) => window.webContents.mainFrame.runScriptInWindow(
    `fetch(${JSON.stringify(url)}).then((r) => r.text(),
      (e) => e.name + ': ' + e.message)`);
  await other.webContents.mainFrame.runScriptInWindow(
    `URL.revokeObjectURL(${JSON.stringify(url)})`);
  expect('object URL from another origin', await read(other),
    'TypeError: Failed to fetch');
  expect('object URL of its own origin', await read(owner), 'secret');
  // It lives as long as the document that made it.
  await new Promise((resolve) => {
    owner.webContents.once('did-finish-load', resolve);
    owner.webContents.loadPage(`${origin}/plain.html`, {});
  });
  expect('object URL after its document', await read(owner),
    'TypeError: Failed to fetch');
  owner.destroy();
  other.destroy();
}

// Node's own classes in a page with Node.js; the engine's back in a page
// without, once its world-sharing preload saw Node's.
async function nodeChecks(origin) {
  const node = await open(`${origin}/node.html`, { nodeIntegration: true,
    contextIsolation: false });
  expect('page with Node.js', await node.webContents.mainFrame
    .runScriptInWindow('window.report'), { URL: true, TextEncoder: true,
    atob: true, Blob: true, echo: { method: 'POST', type: 'text/q',
      body: [110, 98], test: null } });
  node.destroy();
  reports.length = 0;
  const plain = await open(`${origin}/plain.html`, { contextIsolation: false,
    sandbox: false, preload: path.join(__dirname, 'shared_preload.js') });
  expect('preload sharing the page world', await nextReport(),
    { URL: true, TextEncoder: true });
  expect('page after its preload', await plain.webContents.mainFrame
    .runScriptInWindow('window.report'), { objectUrl: true,
    require: 'undefined', encoded: [0xC3, 0xA9] });
  plain.destroy();
}

app.whenReady().then(async () => {
  try {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const port = server.address().port;
    const origin = `http://127.0.0.1:${port}`;
    await dataChecks(origin, true);
    await dataChecks(origin, false);
    await objectUrlChecks(origin, `http://localhost:${port}`);
    await nodeChecks(origin);
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const line of failures) console.log(`FAILED ${line}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
