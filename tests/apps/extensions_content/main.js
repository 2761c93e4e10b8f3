// Extension scripts through the real executable: content scripts in pages
// of a loopback server and in file pages, each in its extension's world,
// and the API root of background pages and content scripts, whose calls
// reach the browser's functions. Prints "FAILED <name>: <why>" for each
// check that does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session, webContents, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'extensions-content-'));
function folder(name, manifest, files = {}) {
  const dir = path.join(root, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'manifest.json'), JSON.stringify(manifest));
  for (const [file, text] of Object.entries(files)) {
    fs.writeFileSync(path.join(dir, file), text);
  }
  return dir;
}

async function until(read) {
  for (let i = 0; i < 500; i++) {
    const value = await Promise.resolve().then(read).catch(() => null);
    if (value) return value;
    await sleep(10);
  }
  return null;
}

async function open(url, webPreferences = {}) {
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition: 'persist:content', ...webPreferences } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return window;
}

// The content script's world and the page's stay apart; start-time
// scripts run before the page's first script, and none gets Node.
async function contentScripts(extensions, port) {
  const dir = folder('content', {
    manifest_version: 3, name: 'content', version: '1.0',
    content_scripts: [
      { matches: ['http://127.0.0.1/*'], js: ['start.js'],
        run_at: 'document_start' },
      { matches: ['http://127.0.0.1/*'], js: ['idle.js'] },
    ],
  }, {
    'start.js': `globalThis.fromContent = 1;
      document.documentElement.setAttribute('data-start', 'ran');`,
    'idle.js': `document.body.setAttribute('data-idle', JSON.stringify([
      typeof require, typeof process, typeof globalThis.pageGlobal,
      typeof globalThis.fromContent, vireo.extension.id,
      vireo.extension.getURL('/a.txt'), typeof vireo.browserAction,
      typeof vireo.extension.lastError]));`,
  });
  const extension = await extensions.loadExtension(dir);
  const window = await open(`http://127.0.0.1:${port}/page`,
    { nodeIntegration: true, contextIsolation: false });
  const frame = window.webContents.mainFrame;
  const idle = await until(() => frame.runScriptInWindow(
    "document.body.getAttribute('data-idle')"));
  expect('content script sees the page DOM, not its globals or Node',
    JSON.parse(idle || '[]'), ['undefined', 'undefined', 'undefined',
      'number', extension.id, `${extension.url}a.txt`, 'undefined',
      'undefined']);
  expect('page reads the attributes, not the world',
    await frame.runScriptInWindow(`[globalThis.startSeen,
      typeof globalThis.fromContent, typeof globalThis.vireo,
      typeof require]`), ['ran', 'undefined', 'undefined', 'function']);
  window.destroy();
  extensions.removeExtension(extension.id);
}

// A srcdoc frame has no page of its own: scripts that ask for it match
// it by its creator's page or origin; the rest skip it.
async function createdFrames(extensions, port) {
  const loadedIds = [];
  for (const [name, flags] of [['plain', {}],
    ['blank', { match_about_blank: true }],
    ['fallback', { match_origin_as_fallback: true }]]) {
    loadedIds.push((await extensions.loadExtension(folder(name, {
      manifest_version: 3, name, version: '1.0',
      content_scripts: [{ matches: ['http://127.0.0.1/*'], js: ['mark.js'],
        all_frames: true, ...flags }],
    }, { 'mark.js': `document.documentElement.setAttribute('data-${name}',
      '1');` }))).id);
  }
  const window = await open(`http://127.0.0.1:${port}/frames`);
  const frames = [window.webContents.mainFrame,
    ...window.webContents.mainFrame.frames];
  const marks = () => Promise.all(frames.map((frame) =>
    frame.runScriptInWindow(`['plain', 'blank', 'fallback'].filter((name) =>
      document.documentElement.hasAttribute('data-' + name)).join()`)));
  await until(async () => (await marks())[2]);
  await sleep(50);
  // A data frame runs apart from its creator's renderer.
  expect('scripts by the frame\'s creator', await marks(),
    ['plain,blank,fallback', 'blank,fallback', 'fallback']);
  window.destroy();
  for (const id of loadedIds) extensions.removeExtension(id);
  expect('a flag that is no boolean', await extensions.loadExtension(
    folder('badflag', { manifest_version: 3, name: 'badflag', version: '1.0',
      content_scripts: [{ matches: ['http://127.0.0.1/*'], js: ['mark.js'],
        match_about_blank: 'yes' }] }, { 'mark.js': '' }))
    .then(() => 'loaded', () => 'refused'), 'refused');
}

// File pages get an extension's scripts only when it may read files.
async function filePages(extensions) {
  const script = (name) => ({
    manifest_version: 2, name, version: '1.0',
    content_scripts: [{ matches: ['file:///*'], js: ['mark.js'],
      run_at: 'document_end' }],
  });
  const mark = (name) => ({ 'mark.js':
    `document.body.setAttribute('data-${name}', 'ran');` });
  const allowed = await extensions.loadExtension(
    folder('allowed', script('allowed'), mark('allowed')),
    { allowFileAccess: true });
  const denied = await extensions.loadExtension(
    folder('denied', script('denied'), mark('denied')));
  const page = path.join(root, 'page.html');
  fs.writeFileSync(page, '<!doctype html><body>file</body>');
  const window = await open(`file://${page}`);
  const frame = window.webContents.mainFrame;
  await until(() => frame.runScriptInWindow(
    "document.body.hasAttribute('data-allowed')"));
  expect('file page scripts', await frame.runScriptInWindow(
    "[document.body.getAttribute('data-allowed'), " +
    "document.body.getAttribute('data-denied')]"), ['ran', null]);
  window.destroy();
  extensions.removeExtension(allowed.id);
  extensions.removeExtension(denied.id);
}

function backgroundContents(extension) {
  return webContents.getAllWebContents().find((contents) =>
    contents.getType() === 'backgroundPage' &&
    contents.getURL().startsWith(extension.url));
}

// A background page calls the browser's functions: by callback (version
// 2, which otherwise answers nothing) or by promise (version 3); a
// wrong-typed argument throws at the call and sends nothing.
async function backgroundCalls(extensions) {
  const calls = `
    globalThis.results = {};
    try {
      vireo.browserAction.setTitle(5, () => { results.sentBadCall = true; });
    } catch (error) {
      results.thrown = [error.name, error.message];
    }
    vireo.browserAction.getTitle({}, (...args) => {
      results.callback = [args, vireo.extension.lastError === undefined];
    });
    results.returned = String(vireo.browserAction.setTitle({ title: 't' }));
    const promise = vireo.browserAction.getTitle({});
    if (promise) promise.then((value) => { results.promised = value; });
    results.namespaces = [typeof vireo.browserAction, typeof vireo.tabs];
  `;
  const answers = {};
  for (const version of [2, 3]) {
    const extension = await extensions.loadExtension(folder(`calls${version}`,
      { manifest_version: version, name: `calls${version}`, version: '1.0',
        background: { scripts: ['calls.js'] } }, { 'calls.js': calls }));
    const contents = await until(() => backgroundContents(extension));
    if (!contents) {
      failures.push(`no background page for version ${version}`);
      continue;
    }
    const done = version === 2 ? 'results.callback' : 'results.promised';
    await until(() => contents.mainFrame.runScriptInWindow(
      `${done} !== undefined && results.callback !== undefined`));
    await sleep(50);
    answers[version] = await contents.mainFrame.runScriptInWindow(
      '[results.thrown, results.callback, results.returned, ' +
      'results.namespaces, results.promised, results.sentBadCall]');
    extensions.removeExtension(extension.id);
  }
  const thrown = ['TypeError', 'Error in invocation of ' +
    'browserAction.setTitle(object details): No matching signature.'];
  expect('version 2 calls', answers[2], [thrown, [[''], true], 'undefined',
    ['object', 'object'], null, null]);
  expect('version 3 calls', answers[3], [thrown, [[''], true],
    '[object Promise]', ['object', 'object'], '', null]);
}

// With a renderer offering content scripts every function, a content
// script's call reserved to extension pages ends its renderer; the
// browser goes on.
async function forgedCall(extensions, port) {
  const extension = await extensions.loadExtension(folder('forger', {
    manifest_version: 3, name: 'forger', version: '1.0',
    content_scripts: [{ matches: ['http://127.0.0.1/*'], js: ['forge.js'] }],
  }, { 'forge.js': "vireo.browserAction.setTitle({ title: 'forged' });" }));
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition: 'persist:content' } });
  const gone = new Promise((resolve) => {
    window.webContents.once('render-process-gone', (event, details) =>
      resolve(details));
  });
  window.webContents.loadPage(`http://127.0.0.1:${port}/page`, {});
  const details = await Promise.race([gone, sleep(10000).then(() => null)]);
  expect('forging renderer ended', details && details.exitCode, 13);
  window.destroy();
  extensions.removeExtension(extension.id);
  const after = await open(`http://127.0.0.1:${port}/page`);
  expect('browser lives on', await after.webContents.mainFrame
    .runScriptInWindow('document.title'), '');
  after.destroy();
}

// Embed and object elements show the built-in viewer's plugin for PDFs
// only in a session the viewer runs in; otherwise an embed shows nothing
// and an object its fallback content.
async function pluginElements(port) {
  const read = `JSON.stringify([...document.querySelectorAll('embed,object')]
    .map((element) => {
      const box = element.getBoundingClientRect();
      const fallback = element.querySelector('p');
      return [element.id, box.width, box.height,
        fallback ? fallback.getBoundingClientRect().height > 0 : null];
    }))`;
  const cases = [
    ['a session with the viewer', 'persist:content', [
      ['pdf', 300, 150, null], ['by-extension', 200, 100, null],
      ['unknown', 0, 0, null], ['object-pdf', 300, 150, false],
      ['object-unknown', 0, 0, true], ['object-without-data', 0, 0, true]]],
    ['a session kept in memory', 'plugins-in-memory', [
      ['pdf', 0, 0, null], ['by-extension', 0, 0, null],
      ['unknown', 0, 0, null], ['object-pdf', 0, 0, true],
      ['object-unknown', 0, 0, true], ['object-without-data', 0, 0, true]]],
  ];
  for (const [what, partition, expected] of cases) {
    const window = await open(`http://127.0.0.1:${port}/plugins`,
      { partition });
    const shown = JSON.parse(await window.webContents.mainFrame
      .runScriptInWindow(read));
    // The object's own box holds its fallback: only the plugin's size and
    // the fallback's presence are checked for it.
    for (const row of shown) {
      if (row[0].startsWith('object') && row[3]) row[1] = row[2] = 0;
    }
    expect(`plugin elements in ${what}`, shown, expected);
    window.close();
  }
}

// A PDF's embed or object holds the viewer's guest frame, showing the
// document's pages from the element's own response; the page reaches the
// embedding document (its own origin) but not the viewer's.
async function embeddedViewer(port) {
  // The viewer frames of a window, each with its embedder's file name and
  // what it shows.
  async function viewersOf(window, count) {
    const viewers = await until(() => {
      const found = window.webContents.mainFrame.framesInSubtree.filter(
        (frame) => frame.url.startsWith('vireo-extensions://'));
      return found.length === count ? found : null;
    }) || [];
    const shown = [];
    for (const viewer of viewers) {
      shown.push([viewer.parent.url.split('/').pop(), JSON.parse(
        await until(() => viewer.runScriptInWindow(`(() => {
          const pages = document.getElementById('pages');
          const page = document.querySelector('.page');
          return page && JSON.stringify([document.title,
            Number(pages.dataset.pageCount), page.dataset.drawn]);
        })()`)) || 'null')]);
    }
    return { viewers, shown };
  }
  const top = await open(`http://127.0.0.1:${port}/doc.pdf`);
  expect('a PDF window shows the viewer with its pages',
    (await viewersOf(top, 1)).shown, [['doc.pdf', ['doc.pdf', 3, 'true']]]);
  top.close();

  const window = await open(`http://127.0.0.1:${port}/plugins`);
  const { viewers, shown } = await viewersOf(window, 3);
  expect('each PDF element shows the viewer with its pages', shown, [
    ['doc.pdf', ['doc.pdf', 3, 'true']],
    ['doc.PDF', ['doc.PDF', 3, 'true']],
    ['doc.pdf', ['doc.pdf', 3, 'true']]]);
  const main = window.webContents.mainFrame;
  expect('the page reaches the embedding document, not the viewer\'s',
    [JSON.parse(await main.runScriptInWindow(`JSON.stringify([window.length,
        window[0].document.querySelector('embed').getAttribute('type'),
        window[0].length, typeof window[0][0].document])`)),
      viewers.map((viewer) => viewer.processId !== main.processId)],
    [[3, 'application/pdf', 1, 'undefined'], [true, true, true]]);
  await main.runScriptInWindow(`const added = document.createElement('embed');
    added.setAttribute('src', 'doc.pdf');
    document.body.append(added);`);
  expect('an embed a script connects shows the viewer too',
    (await viewersOf(window, 4)).shown.length, 4);
  window.close();
  const bare = await open(`http://127.0.0.1:${port}/plugins`,
    { partition: 'plugins-in-memory' });
  expect('no viewer frames without the viewer', [
    bare.webContents.mainFrame.framesInSubtree.length,
    await bare.webContents.mainFrame.runScriptInWindow('window.length')],
  [1, 0]);
  bare.close();
}

// Three empty pages (the reader finds the objects without a table).
const kPdf = '%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n' +
  '2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >> endobj\n' +
  [3, 4, 5].map((n) => `${n} 0 obj << /Type /Page /Parent 2 0 R ` +
    '/MediaBox [0 0 612 792] >> endobj\n').join('') +
  'trailer << /Root 1 0 R >>\n%%EOF\n';

app.whenReady().then(async () => {
  const server = http.createServer((req, res) => {
    if (req.url === '/doc.pdf' || req.url === '/files/doc.PDF') {
      res.setHeader('Content-Type', 'application/pdf');
      res.end(kPdf);
      return;
    }
    res.setHeader('Content-Type', 'text/html');
    if (req.url === '/plugins') {
      res.end('<!doctype html><body>' +
        '<embed id="pdf" src="doc.pdf" type="application/pdf">' +
        '<embed id="by-extension" src="/files/doc.PDF" width="200" ' +
        'height="100"><embed id="unknown" src="a.bin" ' +
        'type="application/x-unknown"><object id="object-pdf" ' +
        'data="doc.pdf" type="application/pdf"><p>fallback</p></object>' +
        '<object id="object-unknown" data="a.bin" type="text/x-unknown">' +
        '<p>fallback</p></object><object id="object-without-data" ' +
        'type="application/pdf"><p>fallback</p></object></body>');
      return;
    }
    if (req.url === '/frames') {
      res.end('<!doctype html><body>frames<iframe srcdoc="<p>s</p>">' +
        '</iframe><iframe src="data:text/html,<p>d</p>"></iframe></body>');
      return;
    }
    res.end('<!doctype html><html><head><script>globalThis.pageGlobal = 1;' +
      "globalThis.startSeen = document.documentElement.getAttribute(" +
      "'data-start');</script></head><body>page</body></html>");
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const extensions = session.fromPartition('persist:content').extensions;
  try {
    if (process.env.VIREO_TEST_FORGE_EXTENSION_CALLS) {
      await forgedCall(extensions, server.address().port);
    } else {
      await contentScripts(extensions, server.address().port);
      await createdFrames(extensions, server.address().port);
      await filePages(extensions);
      await backgroundCalls(extensions);
      await pluginElements(server.address().port);
      await embeddedViewer(server.address().port);
    }
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  fs.rmSync(root, { recursive: true, force: true });
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
