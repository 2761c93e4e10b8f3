// Extension scripts and style sheets injected into a loopback page's
// frames through the real executable: a background page calls the
// scripting and tabs functions and reads each frame's results; the
// refusals answer their errors. Prints "FAILED <name>: <why>" for each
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

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'extensions-inject-'));
function folder(name, manifest, files = {}) {
  const dir = path.join(root, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'manifest.json'), JSON.stringify(manifest));
  for (const [file, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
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

function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return '0x' + (((bytes[i + 3] << 24) | (bytes[i + 2] << 16) |
    (bytes[i + 1] << 8) | bytes[i]) >>> 0).toString(16).toUpperCase();
}

function loaded(contents, start) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    start();
  });
}

async function open(url, partition) {
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition } });
  await loaded(window.webContents, () => window.webContents.loadPage(url, {}));
  return window;
}

// The extension's background page, once it runs.
async function background(extensions, name, manifest, files = {}) {
  const extension = await extensions.loadExtension(folder(name,
    { name, version: '1.0', background: { scripts: ['bg.js'] }, ...manifest },
    { 'bg.js': '', ...files }));
  const contents = await until(() => webContents.getAllWebContents().find(
    (each) => each.getType() === 'backgroundPage' &&
      each.getURL().startsWith(extension.url)));
  if (!contents) failures.push(`no background page for ${name}`);
  // The call's answer, or the text of its error.
  const call = (code) => contents.mainFrame.runScriptInWindow(
    `(async () => { try { return await (${code}); }
      catch (error) { return 'error: ' + error.message; } })()`);
  return { extension, contents, call };
}

async function scripting(extensions, port) {
  const outside = path.join(root, 'outside.js');
  fs.writeFileSync(outside, '"outside"');
  const { extension, contents, call } = await background(extensions, 'inject',
    { manifest_version: 3, permissions: ['scripting'],
      host_permissions: ['http://127.0.0.1/*'] },
    { 'one.js': 'globalThis.fromFile = location.pathname;',
      'two.js': '[fromFile, typeof pageGlobal]' });
  fs.symlinkSync(outside, path.join(root, 'inject', 'link.js'));
  const window = await open(`http://127.0.0.1:${port}/page`, 'persist:inject');
  const tab = window.webContents.id;
  const frame = window.webContents.mainFrame;
  const execute = (details) => call(`vireo.scripting.executeScript(
    { target: { tabId: ${tab} }, ${details} })`);

  const first = await execute(`func: (a, b) => [a + b, typeof pageGlobal,
    location.pathname], args: [2, 3]`);
  const documentId = first[0] && first[0].documentId;
  expect('function with arguments in the top frame',
    [first.length, first[0].frameId, first[0].result,
      /^[0-9A-F]{32}$/.test(documentId)], [1, 0, [5, 'undefined', '/page'],
      true]);
  expect('the page world sees the page, not the extension API',
    (await execute(`func: () => [typeof pageGlobal, typeof vireo],
      world: 'MAIN'`))[0].result, ['number', 'undefined']);
  expect('the isolated world keeps its globals from the page', [
    (await execute(`func: () => { globalThis.ofTheWorld = 7;
      return typeof vireo; }`))[0].result,
    await frame.runScriptInWindow('typeof globalThis.ofTheWorld'),
  ], ['object', 'undefined']);
  expect('all frames, the top one first',
    (await call(`vireo.scripting.executeScript({ target: { tabId: ${tab},
      allFrames: true }, func: () => location.pathname })`))
      .map((result) => [result.frameId === 0, result.result]),
    [[true, '/page'], [false, '/child']]);
  // The gesture of the call is the page's: activation in the frame.
  const activation = `vireo.scripting.executeScript({ target: { tabId: ${tab} },
    func: () => navigator.userActivation.isActive, world: 'MAIN' })
    .then((results) => results[0].result)`;
  expect('a call hands on its gesture', [await call(activation),
    await contents.mainFrame.runScriptInWindow(activation, true)],
  [false, true]);
  expect('a returned promise is awaited',
    (await execute(`func: () => new Promise((resolve) =>
      setTimeout(() => resolve('later'), 10))`))[0].result, 'later');
  expect('a lone frame that throws answers its error',
    await execute(`func: () => { throw new Error('boom'); }`),
    'error: Error: boom');
  expect('files in order, from the extension folder',
    (await execute(`files: ['one.js', 'two.js']`))[0].result,
    ['/page', 'undefined']);
  for (const file of ['../outside.js', 'link.js', outside, 'missing.js']) {
    expect(`file ${path.basename(file)} refused`,
      await execute(`files: [${JSON.stringify(file)}]`),
      `error: Could not load file: '${file}'.`);
  }
  expect('a document id names its frame',
    (await call(`vireo.scripting.executeScript({ target: { tabId: ${tab},
      documentIds: ['${documentId}'] }, func: () => 1 })`))
      .map((result) => [result.frameId, result.documentId, result.result]),
    [[0, documentId, 1]]);

  // Sheets: removing the same text takes the sheet away.
  const css = "html { background: #00f }";
  expect('sheet inserted', await call(`vireo.scripting.insertCSS(
    { target: { tabId: ${tab} }, css: ${JSON.stringify(css)} })`), null);
  expect('sheet shows', pixel(await window.webContents.capturePage(), 700, 500),
    '0xFF0000FF');
  await call(`vireo.scripting.removeCSS(
    { target: { tabId: ${tab} }, css: ${JSON.stringify(css)} })`);
  expect('sheet gone', pixel(await window.webContents.capturePage(), 700, 500),
    '0xFFFFFFFF');

  // A frame that has committed nothing yet runs the code in the document
  // it commits.
  const started = new Promise((resolve) =>
    window.webContents.once('dom-ready', resolve));
  window.webContents.loadPage(`http://127.0.0.1:${port}/late-parent`, {});
  await started;
  const late = frame.frames[0];
  expect('late frame uncommitted', late && late.url, '');
  expect('code waits for the frame\'s first document',
    late && (await call(`vireo.scripting.executeScript({ target: {
      tabId: ${tab}, frameIds: [${late.frameTreeNodeId}] },
      func: () => location.pathname })`)).map((result) => result.result),
    ['/late']);
  await loaded(window.webContents, () => window.webContents.loadPage(
    `http://127.0.0.1:${port}/page`, {}));

  // After a reload the old document is gone.
  await loaded(window.webContents, () => window.webContents.reload());
  expect('a left document is refused',
    await call(`vireo.scripting.executeScript({ target: { tabId: ${tab},
      documentIds: ['${documentId}'] }, func: () => 1 })`),
    `error: Document "${documentId}" is not a document of tab ${tab}.`);

  // Refusals: a host not granted, another session's tab, another
  // extension's page.
  const nohost = await background(extensions, 'nohost',
    { manifest_version: 3, permissions: ['scripting'] });
  expect('host not granted', await nohost.call(`vireo.scripting.executeScript(
    { target: { tabId: ${tab} }, func: () => 1 })`),
    'error: Cannot access contents of the page. Extension manifest must ' +
    'request permission to access the respective host.');
  const other = await open(`http://127.0.0.1:${port}/page`, 'persist:other');
  expect('another session\'s tab', await call(`vireo.scripting.executeScript(
    { target: { tabId: ${other.webContents.id} }, func: () => 1 })`),
    `error: No tab with id: ${other.webContents.id}.`);
  expect('an extension page', await call(`vireo.scripting.executeScript(
    { target: { tabId: ${nohost.contents.id} }, func: () => 1 })`),
    'error: Cannot access contents of the page. Extension manifest must ' +
    'request permission to access the respective host.');
  // Its zoom is refused as such, before the settings are judged.
  expect('another extension\'s page is not zoomed', await call(`
    vireo.tabs.setZoomSettings(${nohost.contents.id},
      { mode: 'manual', scope: 'per-origin' })`),
  'error: Cannot access a page of another extension.');
  other.destroy();
  window.destroy();
  extensions.removeExtension(nohost.extension.id);
  extensions.removeExtension(extension.id);
}

// Version 2's tabs functions answer by callback.
async function tabs(extensions, port) {
  const testStart = Date.now();
  const { extension, call } = await background(extensions, 'tabs',
    { manifest_version: 2, permissions: ['http://127.0.0.1/*'],
      default_locale: 'en' },
    { 'title.js': 'document.body.firstChild.textContent + "!"',
      'green.css': 'html { background: __MSG_Colour__ }',
      '_locales/en/messages.json': '{"colour": {"message": "#00ff00"}}' });
  const window = await open(`http://127.0.0.1:${port}/page`, 'persist:inject');
  const tab = window.webContents.id;
  const tabsCall = (name, details) => call(`new Promise((resolve) =>
    vireo.tabs.${name}(${tab}, ${details}, (...args) => resolve([args,
      vireo.extension.lastError ? vireo.extension.lastError.message : ''])))`);
  // The last time the tab was made visible or focused.
  const accessed = () => call(`new Promise((resolve) =>
    vireo.tabs.get(${tab}, (record) => resolve(record.lastAccessed)))`);
  const made = await accessed();
  await sleep(20);
  window.show();
  window.focus();
  await sleep(20);
  const shown = await accessed();
  expect('lastAccessed', [made > testStart - 1000 && made < shown,
    shown <= Date.now()], [true, true]);
  expect('executeScript', await tabsCall('executeScript',
    "{ code: 'document.body.firstChild.textContent' }"), [[['page']], '']);
  expect('executeScript of a file', await tabsCall('executeScript',
    "{ file: 'title.js' }"), [[['page!']], '']);
  expect('executeScript in all frames', await tabsCall('executeScript',
    "{ code: 'location.pathname', allFrames: true }"),
    [[['/page', '/child']], '']);
  expect('code and file', await tabsCall('executeScript',
    "{ code: '1', file: 'a.js' }"), [[], 'Code and file should not be ' +
    'specified at the same time in the second argument.']);
  const css = "{ code: 'html { background: #0f0 }' }";
  expect('insertCSS', await tabsCall('insertCSS', css), [[], '']);
  expect('tab sheet shows',
    pixel(await window.webContents.capturePage(), 700, 500), '0xFF00FF00');
  expect('removeCSS', await tabsCall('removeCSS', css), [[], '']);
  expect('tab sheet gone',
    pixel(await window.webContents.capturePage(), 700, 500), '0xFFFFFFFF');
  const file = "{ file: 'green.css' }";
  expect('a sheet file takes its messages', [
    await tabsCall('insertCSS', file),
    pixel(await window.webContents.capturePage(), 700, 500),
    await tabsCall('removeCSS', file),
    pixel(await window.webContents.capturePage(), 700, 500)],
  [[[], ''], '0xFF00FF00', [[], ''], '0xFFFFFFFF']);

  // A per-tab zoom is the tab's own, and a guest attached to the tab's
  // frame follows it; another page of the host keeps its level.
  const guest = new webContents.WebContents({ webPreferences: {
    type: 'webview', embedder: window.webContents, partition: 'persist:inject' } });
  await loaded(guest, () => guest.loadPage(`http://127.0.0.1:${port}/child`, {}));
  guest.attachToIframe(window.webContents.mainFrame.frames[0].frameToken);
  const other = await open(`http://127.0.0.1:${port}/page`, 'persist:inject');
  const otherLevel = other.webContents.getZoomLevel();
  expect('per-tab zoom', [
    await tabsCall('setZoomSettings', "{ mode: 'automatic', scope: 'per-tab' }"),
    await tabsCall('setZoom', '1.5')], [[[], ''], [[], '']]);
  const near = (value) => Math.abs(value - 1.5) < 0.01;
  expect('guest follows the tab', [near(window.webContents.getZoomFactor()),
    near(guest.getZoomFactor()), other.webContents.getZoomLevel()],
    [true, true, otherLevel]);
  await tabsCall('setZoom', '1');
  other.destroy();

  // A srcdoc frame is its creator's page only when the details say so.
  await loaded(window.webContents, () => window.webContents.loadPage(
    `http://127.0.0.1:${port}/srcdoc`, {}));
  expect('srcdoc frame by matchAboutBlank', [
    await tabsCall('executeScript',
      "{ code: 'location.href', allFrames: true }"),
    await tabsCall('executeScript',
      "{ code: 'location.href', allFrames: true, matchAboutBlank: true }")],
  [[[[`http://127.0.0.1:${port}/srcdoc`]], ''],
    [[[`http://127.0.0.1:${port}/srcdoc`, 'about:srcdoc']], '']]);

  // The renderer checks each frame's document itself: a data document is
  // no page of a granted host, so only the top frame answers.
  await loaded(window.webContents, () => window.webContents.loadPage(
    `http://127.0.0.1:${port}/data`, {}));
  expect('data frame present', window.webContents.mainFrame.frames.length, 1);
  expect('data frame refused', await tabsCall('executeScript',
    "{ code: 'location.protocol', allFrames: true }"), [[['http:']], '']);

  // Code waits for the stage it asks for: a page still loading an image
  // runs the end-of-document code first.
  const started = new Promise((resolve) =>
    window.webContents.once('dom-ready', resolve));
  window.webContents.loadPage(`http://127.0.0.1:${port}/slow`, {});
  await started;
  expect('stages in order', await call(`new Promise((resolve) => {
    const order = [];
    const done = (name) => () => {
      order.push(name);
      if (order.length === 2) resolve(order);
    };
    vireo.tabs.executeScript(${tab}, { code: '1' }, done('idle'));
    vireo.tabs.executeScript(${tab}, { code: '2', runAt: 'document_end' },
      done('end'));
  })`), ['end', 'idle']);

  // Query, mute and navigation, as the main script sees them.
  // Each tab of the session once, by ascending id; a url only where the
  // host is granted (the background page's is not); none of another session.
  const stranger = await open(`http://127.0.0.1:${port}/page`, 'persist:other');
  const listed = await call(`new Promise((resolve) => vireo.tabs.query({},
    (list) => resolve(list.map((t) => [t.id, t.url || null]))))`);
  const ids = listed.map(([id]) => id);
  expect('query lists the session\'s tabs in id order', [
    ids.every((id, i) => i === 0 || ids[i - 1] < id),
    listed.find(([id]) => id === tab),
    listed.filter(([, url]) => url === null).length,
    ids.includes(stranger.webContents.id)],
  [true, [tab, window.webContents.getURL()], 1, false]);
  stranger.destroy();
  expect('muted through update', [await call(`new Promise((resolve) =>
    vireo.tabs.update(${tab}, { muted: true },
      (record) => resolve(record.mutedInfo.muted)))`),
  window.webContents.isAudioMuted()], [true, true]);
  const navigated = new Promise((resolve) => window.webContents.once(
    'did-start-navigation', (event, url) => resolve(url)));
  expect('update without a callback answers nothing', await call(
    `vireo.tabs.update(${tab}, { url: 'page.html' })`), null);
  expect('a relative url opens the extension\'s page', await navigated,
    extension.url + 'page.html');
  window.destroy();
  extensions.removeExtension(extension.id);
}

app.whenReady().then(async () => {
  const server = http.createServer((req, res) => {
    if (req.url === '/hang') {
      setTimeout(() => { res.statusCode = 404; res.end(); }, 300);
      return;
    }
    res.setHeader('Content-Type', 'text/html');
    if (req.url === '/late') {
      setTimeout(() => res.end('<!doctype html><body>late</body>'), 300);
      return;
    }
    if (req.url === '/late-parent') {
      res.end('<!doctype html><body>parent<iframe src="/late"></iframe>' +
        '</body>');
      return;
    }
    if (req.url === '/srcdoc') {
      res.end('<!doctype html><body>srcdoc<iframe srcdoc="<p>s</p>">' +
        '</iframe></body>');
      return;
    }
    if (req.url === '/data') {
      res.end('<!doctype html><body>data<iframe ' +
        'src="data:text/html,<p>inside</p>"></iframe></body>');
      return;
    }
    if (req.url === '/slow') {
      res.end('<!doctype html><body>slow<img src="/hang"></body>');
      return;
    }
    res.end(req.url === '/child' ? '<!doctype html><body>child</body>' :
      '<!doctype html><html><head><script>globalThis.pageGlobal = 1;' +
      '</script></head><body>page<iframe src="/child"></iframe></body></html>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const extensions = session.fromPartition('persist:inject').extensions;
  try {
    await scripting(extensions, server.address().port);
    await tabs(extensions, server.address().port);
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  fs.rmSync(root, { recursive: true, force: true });
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
