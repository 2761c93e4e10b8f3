// Windows a page opens start on an initial empty document of the opener's
// origin: the runtime waits for the window's real document, and a window
// opened on about:blank keeps that document and its origin. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const http = require('http');
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const finish = () => {
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  process.exit(failures.length ? 1 : 0);
};
setTimeout(() => {
  failures.push('timed out');
  finish();
}, 30000).unref();
const tick = () => new Promise((resolve) => setTimeout(resolve, 10));

const ran = [];
ipc.on('preload-ran', (event, href, origin) => ran.push([href, origin]));

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'content-type': 'text/html' });
  response.end('<!doctype html><title>page</title><body>page</body>');
});

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const opener = new WebPageWindow({ show: false });
  const contents = opener.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(`${origin}/page.html`, {});
  });
  const children = [];
  contents.on('did-create-window', (event, child) => {
    child.loaded = new Promise((resolve) =>
      child.once('did-finish-load', resolve));
    children.push(child);
  });
  // Each window opened with a preload; what the preload heard, once the
  // window's document loaded and its preload told.
  const open = async (args, href) => {
    ran.length = 0;
    contents.setPreferencesForNewWindows({
      preload: path.join(__dirname, 'preload.js'), contextIsolation: true });
    await contents.mainFrame.runScriptInWindow(
      `window.open(${args}); true`);
    for (let i = 0; i < 400 && !children.length; ++i) await tick();
    const child = children.shift();
    if (!child) return ['no window'];
    await child.loaded;
    for (let i = 0; i < 400 && !ran.some(([at]) => at === href); ++i) {
      await tick();
    }
    return [[...ran], await child.mainFrame.runScriptInWindow('origin')];
  };

  // The real document is the only one the runtime starts in.
  expect('a page', await open("'popup.html', 'a'", `${origin}/popup.html`),
    [[[`${origin}/popup.html`, origin]], origin]);
  // about:blank keeps the initial document: the runtime starts in it once
  // it is committed, with the opener's origin.
  expect('about:blank', await open("'', 'b'", 'about:blank'),
    [[['about:blank', origin]], origin]);
  expect('an explicit about:blank', await open("'about:blank', 'c'",
    'about:blank'), [[['about:blank', origin]], origin]);
  // Without an opener nothing is inherited.
  expect('no opener', await open("'', 'd', 'noopener'", 'about:blank'),
    [[['about:blank', 'null']], 'null']);
  server.close();
  finish();
});
