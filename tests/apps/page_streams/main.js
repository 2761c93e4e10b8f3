// A page's web streams, through the real executable: the stream classes,
// Response and Request bodies as streams, fetch answers read as they
// arrive from a loopback server that holds its answer back, aborting and
// cancelling a load (the server sees its connection end), compression
// cross-checked with Node's zlib. Prints one line a check.
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { app, WebPageWindow } = require('vireo');

const kPlain = 'stream me '.repeat(500);
const kCompressed = {
  gzip: zlib.gzipSync(kPlain),
  deflate: zlib.deflateSync(kPlain),
  'deflate-raw': zlib.deflateRawSync(kPlain),
};
const kBomb = zlib.gzipSync(Buffer.alloc(64 * 1024 * 1024));

const pages = path.join(__dirname, 'pages');
let release = null;
const ended = {};
const held = {};
let flushed = 0;
const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (url.pathname === '/chunks') {
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.write('first');
    // The rest only once the page has read the first chunk (or, should it
    // never, after a while, so the check fails rather than hangs).
    const timer = setTimeout(() => release('timeout'), 10000);
    release = (by) => {
      clearTimeout(timer);
      response.write('second,');
      setTimeout(() => response.end(`third by ${by}`), 50);
    };
    return;
  }
  if (url.pathname === '/release') {
    if (release) release('page');
    response.end();
    return;
  }
  if (url.pathname === '/hang') {
    const name = url.search.slice(1);
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.write(name);
    held[name] = response;
    ended[name] = new Promise((resolve) => response.on('close', resolve));
    return;
  }
  // 64 MiB as fast as the connection takes it; `flushed` counts what of
  // this answer reached the connection.
  if (url.pathname === '/big') {
    flushed = 0;
    const piece = Buffer.alloc(1024 * 1024, 'b');
    let left = 64;
    const write = () => {
      while (left > 0) {
        left--;
        if (!response.write(piece, () => { flushed += piece.length; })) {
          response.once('drain', write);
          return;
        }
      }
      response.end();
    };
    write();
    return;
  }
  // What reached the connection once it stopped moving for a while.
  if (url.pathname === '/flushed') {
    let last = -1;
    const check = () => {
      if (flushed === last) {
        response.end(String(flushed));
        return;
      }
      last = flushed;
      setTimeout(check, 300);
    };
    check();
    return;
  }
  // Breaks a held answer's connection midway.
  if (url.pathname === '/break') {
    held[url.search.slice(1)].destroy();
    response.end();
    return;
  }
  if (url.pathname === '/json') {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ n: 42, pad: 'x'.repeat(100) }));
    return;
  }
  if (url.pathname === '/bomb') {
    response.end(kBomb);
    return;
  }
  if (url.pathname.startsWith('/z/')) {
    response.end(kCompressed[url.pathname.slice(3)]);
    return;
  }
  if (url.pathname === '/echo') {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => response.end(`got ${Buffer.concat(chunks)}`));
    return;
  }
  const file = path.join(pages, path.basename(url.pathname));
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': file.endsWith('.html')
      ? 'text/html' : 'text/javascript' });
    response.end(data);
  });
});

// Whether the server saw the load's connection end within a while.
const closedSoon = (name) => Promise.race([ended[name].then(() => 'yes'),
  new Promise((resolve) => setTimeout(() => resolve('no'), 5000))]);

app.on('window-all-closed', () => {});
app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/page.html`, {});
  });
  const frame = window.webContents.mainFrame;
  const ask = (name, ...args) => frame.runScriptInWindow(
    `ask(${[name, ...args].map((value) => JSON.stringify(value)).join(',')})`);
  for (const name of ['globals', 'reader', 'byob', 'tee', 'pipes', 'iterate',
    'strategies', 'responseBody', 'lockedBody', 'streamResponse',
    'blobStream', 'textStreams', 'compressionErrors', 'bomb', 'incremental',
    'methods', 'upload', 'worker', 'failures', 'backpressure']) {
    console.log(`${name}: ${await ask(name)}`);
  }
  console.log(`decompressed: ${await ask('decompressed', kPlain)}`);
  for (const name of ['abort', 'cancel']) {
    console.log(`${name}: ${await ask(name)}`);
    console.log(`${name} ended the load: ${await closedSoon(name)}`);
  }
  for (const name of ['incremental', 'backpressure', 'byob', 'broken']) {
    console.log(`worker ${name}: ${await ask('inWorker', name)}`);
  }
  for (const name of ['cancel', 'abort']) {
    console.log(`worker ${name}: ${await ask('inWorker', name)}`);
    console.log(`worker ${name} ended the load: ` +
      `${await closedSoon('worker' + name[0].toUpperCase() + name.slice(1))}`);
  }
  // Node's zlib opens what the page compressed.
  const compressed = JSON.parse(await ask('compressed', kPlain));
  const open = { gzip: zlib.gunzipSync, deflate: zlib.inflateSync,
    'deflate-raw': zlib.inflateRawSync };
  for (const [format, bytes] of Object.entries(compressed)) {
    let result;
    try {
      result = open[format](Buffer.from(bytes, 'base64')).toString() === kPlain
        ? 'same' : 'different';
    } catch (error) {
      result = `unreadable ${error.message}`;
    }
    console.log(`compressed ${format}: ${result}`);
  }
  window.destroy();
  // In a page with Node.js, Node's own streams (its Blob's) make bodies too.
  const nodePage = new WebPageWindow({ show: false,
    webPreferences: { nodeIntegration: true, contextIsolation: false } });
  await new Promise((resolve) => {
    nodePage.webContents.once('did-finish-load', resolve);
    nodePage.webContents.loadPage('data:text/html,<title>node</title>', {});
  });
  console.log(`node page: ${await nodePage.webContents.mainFrame
    .runScriptInWindow(`new Response(new Blob(['node']).stream()).text()`)}`);
  nodePage.destroy();
  server.close();
  app.quit();
});
