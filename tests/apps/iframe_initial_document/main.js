// An iframe without a source has its initial empty document at once, of
// its parent's origin, and keeps it when its about:blank load commits; a
// later source replaces it; a sandboxed or cross-origin frame's document
// stays out of reach. Prints "FAILED <name>: <why>" for each check that
// does not hold, then exits 1.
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

const pages = {
  '/page.html': '<!doctype html><title>page</title><body>page',
  '/child.html': '<!doctype html><title>child</title><body>child',
};
const serve = (request, response) => {
  response.writeHead(200, { 'content-type': 'text/html' });
  response.end(pages[request.url] || '');
};
const server = http.createServer(serve);
const other = http.createServer(serve);
const listen = (s) => new Promise((resolve) => s.listen(0, '127.0.0.1', resolve));

// Each row runs in the page: `make` connects a fresh iframe `f`; the row
// reads it at once (`now`) and, for `later`, once its loads settled.
const helpers = `
  const frame = (setup) => {
    const f = document.createElement('iframe');
    f.loads = 0;
    f.addEventListener('load', () => ++f.loads);
    if (setup) setup(f);
    document.body.append(f);
    return f;
  };
  const settle = async (f, loads) => {
    for (let i = 0; i < 300 && f.loads < loads; ++i) {
      await new Promise((r) => setTimeout(r, 10));
    }
    await new Promise((r) => setTimeout(r, 100));
  };
`;

const settle = () => new Promise((resolve) => setTimeout(resolve, 10));

app.whenReady().then(async () => {
  await listen(server);
  await listen(other);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const foreign = `http://127.0.0.1:${other.address().port}/child.html`;
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(`${origin}/page.html`, {});
  });
  const run = (body) => contents.mainFrame.runScriptInWindow(
    `(async () => { ${helpers} ${body} })()`);

  const rows = [
    ['no source, read at once', `
      const f = frame();
      const d = f.contentDocument;
      return [d !== null, d && d.URL, d && d.readyState,
              f.contentWindow.document === d, d && d.defaultView === f.contentWindow,
              f.contentWindow.origin, f.contentWindow.parent === window];`,
     [true, 'about:blank', 'complete', true, true, origin, true]],
    ['about:blank, read at once', `
      const f = frame((f) => f.src = 'about:blank');
      return [f.contentDocument !== null, f.contentWindow.origin];`,
     [true, origin]],
    ['open, write and close', `
      const d = frame().contentDocument;
      d.open();
      d.write('<p id=x>written</p>');
      d.close();
      return [d.getElementById('x').textContent, d.body.innerHTML];`,
     ['written', '<p id="x">written</p>']],
    ['a written script runs in the frame', `
      const f = frame();
      f.contentDocument.write('<script>window.sum = 1 + 2<\\/script>');
      const s = f.contentDocument.createElement('script');
      s.textContent = 'window.inserted = typeof document.body';
      f.contentDocument.head.append(s);
      return [f.contentWindow.sum, f.contentWindow.inserted, window.sum];`,
     [3, 'object', null]],
    ['a clean window of its own', `
      const w = frame().contentWindow;
      return [w.Array !== Array, Array.isArray(new w.Array(2)),
              w.document.createElement('div') instanceof w.HTMLElement,
              w.document.createElement('div') instanceof HTMLElement];`,
     [true, true, true, false]],
    ['its commit keeps the document, one load', `
      const f = frame();
      const d = f.contentDocument;
      d.body.textContent = 'kept';
      const w = f.contentWindow;
      w.mark = 7;
      const atOnce = f.loads;
      await settle(f, 1);
      return [f.contentDocument === d, d.body.textContent, f.contentWindow.mark,
              d.readyState, atOnce, f.loads];`,
     [true, 'kept', 7, 'complete', 0, 1]],
    ['a later source replaces it', `
      const f = frame();
      const d = f.contentDocument;
      await settle(f, 1);
      f.src = 'child.html';
      await settle(f, 2);
      return [f.contentDocument !== d, f.contentDocument.body.textContent,
              f.contentDocument.URL.endsWith('/child.html'), f.loads];`,
     [true, 'child', true, 2]],
    ['a source set before its commit replaces it', `
      const f = frame();
      const d = f.contentDocument;
      f.src = 'child.html';
      // The about:blank load may still come first, as the newest wins.
      for (let i = 0; i < 300 && !(f.contentDocument &&
           f.contentDocument.URL.endsWith('/child.html')); ++i) {
        await settle(f, 1);
      }
      await settle(f, 1);
      return [f.contentDocument !== d, f.contentDocument.body.textContent,
              f.loads >= 1 && f.loads <= 2];`,
     [true, 'child', true]],
    ['sandboxed without allow-same-origin', `
      const f = frame((f) => f.setAttribute('sandbox', 'allow-scripts'));
      const atOnce = f.contentDocument;
      await settle(f, 1);
      return [atOnce, f.contentDocument, f.loads];`,
     [null, null, 1]],
    ['sandboxed with allow-same-origin', `
      const f = frame((f) => f.setAttribute('sandbox', 'allow-same-origin'));
      return f.contentDocument !== null;`,
     true],
    ['another origin at once and later', `
      const f = frame();
      f.src = ${JSON.stringify(foreign)};
      const atOnce = f.contentDocument;
      await settle(f, 1);
      return [atOnce, f.contentDocument];`,
     [null, null]],
    ['another origin after its commit', `
      const f = frame();
      await settle(f, 1);
      f.src = ${JSON.stringify(foreign)};
      const atOnce = f.contentDocument;
      await settle(f, 2);
      return [atOnce, f.contentDocument, f.loads];`,
     [null, null, 2]],
    ['taken out before the browser heard of it', `
      const a = frame();
      const b = frame();
      const bd = b.contentDocument;
      a.remove();
      const c = frame();
      return [b.contentDocument === bd, c.contentDocument !== bd,
              c.contentDocument !== null];`,
     [true, true, true]],
  ];
  for (const [name, body, expected] of rows) {
    try {
      expect(name, await run(body), expected);
    } catch (error) {
      failures.push(`${name}: threw ${error.message}`);
    }
  }

  // A window with frame preloads runs them once in such a frame, after its
  // commit, in the document the page already wrote into.
  const ran = [];
  ipc.on('preload-ran', (event, ...seen) => ran.push(seen));
  const framed = new WebPageWindow({ show: false, webPreferences: {
    preload: path.join(__dirname, 'preload.js'), contextIsolation: true,
    nodeIntegrationInSubFrames: true } });
  await new Promise((resolve) => {
    framed.webContents.once('did-finish-load', resolve);
    framed.webContents.loadPage(`${origin}/page.html`, {});
  });
  for (let i = 0; i < 300 && !ran.length; ++i) await settle();
  await framed.webContents.mainFrame.runScriptInWindow(`
    const f = document.createElement('iframe');
    document.body.append(f);
    f.contentDocument.body.textContent = 'written';
    true`);
  for (let i = 0; i < 300 && ran.length < 2; ++i) await settle();
  await settle();
  expect('frame preloads', ran, [[`${origin}/page.html`, origin, 'page'],
    ['about:blank', origin, 'written']]);
  framed.destroy();
  server.close();
  other.close();
  finish();
});
