// Canvas pixels through real renderers: the 2D context's drawing read back
// in the page (pages/checks.js), canvases and decoded images painted into
// captures at their boxes, and a drawing after load reaching an offscreen
// paint as the canvas's rectangle. Pages come from a loopback server; a
// second one is another origin. Prints "FAILED <name>: <why>" for each
// check that does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const kTypes = { '.html': 'text/html', '.js': 'text/javascript',
  '.png': 'image/png', '.gif': 'image/gif', '.webp': 'image/webp' };
// Serves pages/; `?allow` answers with `allowed` as the allowed origin,
// with credentials unless `?allow=origin-only`.
function serve(allowed) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const file = path.join(__dirname, 'pages', path.basename(url.pathname));
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    const headers = { 'Content-Type': kTypes[path.extname(file)] || 'text/plain' };
    if (url.searchParams.has('allow') && allowed()) {
      headers['Access-Control-Allow-Origin'] = allowed();
      if (url.searchParams.get('allow') !== 'origin-only') {
        headers['Access-Control-Allow-Credentials'] = 'true';
      }
    }
    response.writeHead(200, headers);
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve(server)));
}

function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return ((bytes[i + 3] << 24) | (bytes[i + 2] << 16) | (bytes[i + 1] << 8) |
    bytes[i]) >>> 0;
}
const hex = (value) => '0x' + value.toString(16).toUpperCase();
const colours = (image, points) =>
  points.map(([x, y]) => hex(pixel(image, x, y)));

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

function nextPaint(contents) {
  return new Promise((resolve) => {
    const listener = (event, dirty, image) => {
      if (image.isEmpty()) return;
      contents.off('paint', listener);
      resolve({ dirty, image });
    };
    contents.on('paint', listener);
  });
}

const kDrawLate = `(() => {
  const c = document.getElementById('late').getContext('2d');
  c.fillStyle = 'lime';
  c.fillRect(0, 0, 40, 40);
})()`;

async function drawingChecks(url) {
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true });
  const contents = window.webContents;
  await load(contents, url);
  const inPage = await contents.mainFrame.runScriptInWindow('canvasChecks()');
  for (const failure of inPage) failures.push(`in page: ${failure}`);

  // The canvas's 100 x 50 bitmap fills its 200 x 100 box at (10, 20);
  // images at (10|60|110, 200) show their 4 x 4 pixels at 40 x 40.
  const shot = await contents.capturePage();
  expect('canvas in its box', colours(shot, [[12, 22], [108, 118], [112, 22],
    [208, 118], [9, 70], [211, 70], [320, 40]]),
  ['0xFFFF0000', '0xFFFF0000', '0xFF0000FF', '0xFF0000FF', '0xFFFFFFFF',
    '0xFFFFFFFF', '0xFFFFFFFF']);
  expect('decoded images in their boxes', colours(shot, [[12, 210],
    [48, 210], [62, 202], [98, 202], [62, 236], [112, 210], [148, 210]]),
  ['0xFFFF0000', '0xFF0000FF', '0xFFFF0000', '0xFF0000FF', '0xFFFFFFFF',
    '0xFFFF0000', '0xFF0000FF']);
  await contents.mainFrame.runScriptInWindow(kDrawLate);
  const after = await contents.capturePage();
  expect('a drawing after load', colours(after, [[301, 21], [339, 59],
    [341, 40]]), ['0xFF00FF00', '0xFF00FF00', '0xFFFFFFFF']);
  const region = await contents.capturePage(
    { x: 300, y: 20, width: 40, height: 40 });
  expect('a region of it', colours(region, [[0, 0], [39, 39]]),
    ['0xFF00FF00', '0xFF00FF00']);
  window.destroy();
}

async function offscreenChecks(url) {
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true, webPreferences: { offscreen: true } });
  const contents = window.webContents;
  // Frames come (on change only) until the page's images and canvas are
  // in.
  const ready = (image) => hex(pixel(image, 12, 22)) === '0xFFFF0000' &&
    colours(image, [[148, 210], [198, 210], [248, 210], [298, 210]])
      .every((colour) => colour === '0xFF0000FF');
  let image = null;
  const complete = new Promise((resolve) => {
    const listener = (event, dirty, painted) => {
      if (painted.isEmpty()) return;
      image = painted;
      if (!ready(image)) return;
      contents.off('paint', listener);
      resolve();
    };
    contents.on('paint', listener);
  });
  await load(contents, url);
  await complete;
  expect('offscreen frame', colours(image, [[12, 22], [208, 118]]),
    ['0xFFFF0000', '0xFF0000FF']);
  const next = nextPaint(contents);
  await contents.mainFrame.runScriptInWindow(kDrawLate);
  const { dirty, image: changed } = await next;
  expect('the canvas repaints its rectangle', [dirty,
    colours(changed, [[301, 21], [339, 59]])],
  [{ x: 300, y: 20, width: 40, height: 40 }, ['0xFF00FF00', '0xFF00FF00']]);
  window.destroy();
}

app.whenReady().then(async () => {
  let pageOrigin = '';
  const own = await serve(() => '');
  const other = await serve(() => pageOrigin);
  pageOrigin = `http://127.0.0.1:${own.address().port}`;
  const url = `${pageOrigin}/canvas.html?other=` +
    encodeURIComponent(`http://127.0.0.1:${other.address().port}`);
  for (const checks of [drawingChecks, offscreenChecks]) {
    try {
      await checks(url);
    } catch (error) {
      failures.push(`${checks.name}: ${error.stack}`);
    }
  }
  own.close();
  other.close();
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
