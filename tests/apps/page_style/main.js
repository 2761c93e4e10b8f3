// A page's stylesheets, computed style and media queries in a real
// renderer: link elements loaded through the frame's loader (the main
// script's "app" handler serves them, one late), @import, the cascade in
// getComputedStyle, the object model, inline style, the load event waiting
// for stylesheets and images, and matchMedia hearing the window resize and
// the colour scheme change. Prints "FAILED <name>: <why>" for each check
// that does not hold, then exits 1.
const path = require('path');
const { app, ipc, nativeTheme, protocol, session, WebPageWindow } =
  require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true } },
]);

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const tick = (ms = 10) => new Promise((resolve) => setTimeout(resolve, ms));

const kSheets = {
  '/main.css': `@import url("nested.css") screen;
    @import "print.css" print;
    .from-link { color: rgb(1, 2, 3); }
    @media (max-width: 100px) { .from-link { color: red; } }`,
  // A cycle of imports: each sheet is imported once.
  '/nested.css': '@import "/main.css"; .from-nested { color: rgb(4, 5, 6); }',
  '/print.css': '.from-nested { color: red; }',
  '/inline-import.css': '.from-style-import { color: rgb(7, 8, 9); }',
  '/added.css': 'h1 { color: rgb(3, 1, 4); }',
};
const served = [];
let preloadSaw = null;
ipc.on('preload-saw', (event, seen) => { preloadSaw = seen; });

async function loadPage(window, url) {
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
}

// The page's `window.results` once it says it is done.
async function resultsOf(window) {
  for (let i = 0; i < 400; i++) {
    const results = await window.webContents.mainFrame.runScriptInWindow(
      'window.done ? window.results : null');
    if (results) return results;
    await tick();
  }
  return null;
}

async function stylePage() {
  const window = new WebPageWindow({ show: false, webPreferences: {
    contextIsolation: true, preload: path.join(__dirname, 'preload.js') } });
  await loadPage(window, 'app://host/style.html');
  const results = await resultsOf(window);
  if (!results) {
    failures.push('style page: never finished');
    window.destroy();
    return;
  }
  for (const [name, value] of Object.entries(results.checks)) {
    if (value !== true) failures.push(`style ${name}: ${JSON.stringify(value)}`);
  }
  // Load waits for every link and image, which each hear of their own end.
  expect('load order', results.events, [
    'img-ok load', 'img-missing error', 'link-missing error',
    'link-late load', 'window load',
  ].sort().concat(['window load is last: true']));
  expect('served', [...served].sort(), ['/added.css', '/inline-import.css',
    '/main.css', '/main.css',
    '/missing.css', '/missing.png', '/nested.css', '/pixel.png', '/print.css',
    '/style.html']);
  for (let i = 0; i < 200 && !preloadSaw; i++) await tick();
  expect('preload world', preloadSaw, [true, true, 'rgb(1, 2, 3)', true]);
  window.destroy();
}

// The window's size and the colour scheme reach the page's media queries.
async function mediaPage() {
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true });
  await loadPage(window, 'file://' + path.join(__dirname, 'media.html'));
  const frame = window.webContents.mainFrame;
  const state = () => frame.runScriptInWindow('window.state()');
  // [narrow, dark, the probe's width, change events, innerWidth]
  expect('media start', await state(), [false, false, '800px', [], 800]);
  window.setContentSize(500, 400);
  let seen;
  for (let i = 0; i < 200; i++) {
    seen = await state();
    if (seen[3].length >= 2) break;
    await tick();
  }
  expect('media narrow', seen, [true, false, '500px',
    ['resize 500x400', 'narrow true (max-width: 600px)'], 500]);
  nativeTheme.themeSource = 'dark';
  for (let i = 0; i < 200; i++) {
    seen = await state();
    if (seen[3].length >= 3) break;
    await tick();
  }
  expect('media dark', seen, [true, true, '500px',
    ['resize 500x400', 'narrow true (max-width: 600px)', 'dark true'], 500]);
  nativeTheme.themeSource = 'system';
  window.destroy();
}

app.whenReady().then(async () => {
  const p = session.fromPartition('').protocol;
  p.registerStringProtocol('app', (request, answer) => {
    const { pathname } = new URL(request.url);
    served.push(pathname);
    if (pathname === '/style.html') {
      answer({ mimeType: 'text/html', data: require('fs').readFileSync(
        path.join(__dirname, 'style.html'), 'utf8') });
    } else if (pathname === '/main.css') {
      // Late: the load event must wait for it.
      setTimeout(() => answer({ mimeType: 'text/css', data: kSheets[pathname] }),
        150);
    } else if (kSheets[pathname]) {
      answer({ mimeType: 'text/css', data: kSheets[pathname] });
    } else if (pathname === '/pixel.png') {
      // A real one-pixel image: bytes no decoder reads are a broken image.
      answer({ mimeType: 'image/png', data: Buffer.from(
        'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
        'base64') });
    } else {
      answer({ statusCode: 404, data: '' });
    }
  });
  try {
    await stylePage();
    await mediaPage();
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
