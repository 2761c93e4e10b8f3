// A session's extensions through the real executable: loading unpacked
// folders this script writes (errors, warnings, events, lookups, removal),
// the background page in a renderer of its own, and the extension scheme's
// files: the extension reads its own, a page of another origin only the
// web-accessible ones, and nobody a path above the folder; an open front
// end lists the extensions with a developer-tools page. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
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

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'extensions-'));
function folder(name, manifest, files = {}) {
  const dir = path.join(root, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'manifest.json'),
    typeof manifest === 'string' ? manifest : JSON.stringify(manifest));
  for (const [file, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.writeFileSync(path.join(dir, file), text);
  }
  return dir;
}
const base = { manifest_version: 2, version: '1.0' };

async function rejection(promise) {
  try {
    await promise;
    return null;
  } catch (error) {
    return error.message;
  }
}

async function loadErrors(extensions) {
  const relative = await rejection(extensions.loadExtension('ext'));
  expect('relative path', relative && relative.length, 61);
  expect('empty path', await rejection(extensions.loadExtension('')), relative);
  const memory = session.fromPartition('scratch').extensions;
  expect('empty path in memory', await rejection(memory.loadExtension('')),
    relative);
  const inMemory = await rejection(memory.loadExtension(root));
  expect('in memory', inMemory && inMemory.length, 50);
  expect('in memory lists nothing', memory.getAllExtensions(), []);

  const missing = path.join(root, 'missing');
  const text = await rejection(extensions.loadExtension(missing));
  expect('missing folder', text && [text.length, text.endsWith(missing)],
    [31 + missing.length, true]);
  const bad = folder('bad', '{"name": ');
  const badText = await rejection(extensions.loadExtension(bad));
  expect('bad manifest', badText && [badText.slice(21, 21 + bad.length),
    badText.indexOf(' failed with: ') === 21 + bad.length],
  [bad, true]);
}

async function loadAndEvents(extensions) {
  const events = [];
  for (const name of ['extension-loaded', 'extension-ready',
    'extension-unloaded']) {
    extensions.on(name, (event, extension) => events.push(
      [name, extension.name]));
  }
  const warnings = [];
  process.on('warning', (warning) => warnings.push(
    [warning.name, events.length]));

  const quiet = folder('quiet', { ...base, name: 'quiet', unknown_key: 1 });
  const loaded = await extensions.loadExtension(quiet, 'not options');
  expect('unknown keys only: no warning', warnings, []);
  expect('description object', [loaded.name, loaded.version, loaded.path,
    /^[a-p]{32}$/.test(loaded.id), loaded.url], ['quiet', '1.0', quiet, true,
    `vireo-extensions://${loaded.id}/`]);
  expect('loaded then ready', events, [['extension-loaded', 'quiet'],
    ['extension-ready', 'quiet']]);

  events.length = 0;
  const worker = folder('worker', { ...base, manifest_version: 3,
    name: 'worker', background: { service_worker: 'sw.js' } });
  await extensions.loadExtension(worker, 7);
  // The warning comes before the promise settles.
  await sleep(0);
  expect('other warning', warnings, [['ExtensionLoadWarning', 2]]);

  const ids = extensions.getAllExtensions().map((e) => e.id);
  expect('all in id order without the viewer', ids,
    [...ids].sort());
  expect('all count', ids.length, 2);
  const viewer = extensions.getExtension('adeplkjcffkkniekdhnhaomgpedenoac');
  expect('viewer found by id', viewer && viewer.name, 'Document Viewer');

  events.length = 0;
  extensions.removeExtension(loaded.id);
  expect('unloaded event', events, [['extension-unloaded', 'quiet']]);
  expect('gone', extensions.getExtension(loaded.id), null);
  extensions.removeExtension(loaded.id);
  expect('unknown id', extensions.getExtension('x'), null);
}

function backgroundContents(extension) {
  return webContents.getAllWebContents().find((contents) =>
    contents.getType() === 'backgroundPage' &&
    contents.getURL().startsWith(extension.url));
}

async function until(read) {
  for (let i = 0; i < 500; i++) {
    const value = await read();
    if (value) return value;
    await sleep(10);
  }
  return null;
}

async function backgroundAndFiles(extensions, port) {
  const outside = path.join(root, 'secret.txt');
  fs.writeFileSync(outside, 'secret');
  const dir = folder('bg', { ...base, name: 'bg',
    background: { scripts: ['one.js', 'two.js'] },
    web_accessible_resources: ['open.txt'] }, {
    'one.js': 'globalThis.order = ["one"];',
    'two.js': 'globalThis.order.push("two"); globalThis.ready = true;',
    'data.txt': 'own data',
    'open.txt': 'open data',
  });
  fs.symlinkSync(outside, path.join(dir, 'link.txt'));
  const extension = await extensions.loadExtension(dir);

  const contents = await until(() => backgroundContents(extension));
  expect('background contents found', Boolean(contents), true);
  if (!contents) return;
  const ready = await until(() =>
    contents.mainFrame.runScriptInWindow('globalThis.ready === true'));
  expect('scripts ran in order',
    ready && await contents.mainFrame.runScriptInWindow('globalThis.order'),
    ['one', 'two']);
  const fetchText = (frame, url) => frame.runScriptInWindow(
    `fetch(${JSON.stringify(url)}).then((r) => r.text(),
      (e) => 'refused ' + e.name + ' ' + e.message)`);
  expect('own file', await fetchText(contents.mainFrame, 'data.txt'),
    'own data');
  expect('own link outside refused',
    (await fetchText(contents.mainFrame, 'link.txt')).startsWith('refused'),
    true);
  expect('own escape refused',
    (await fetchText(contents.mainFrame, '%2e%2e%2fsecret.txt'))
      .startsWith('refused'), true);

  const window = new WebPageWindow({ show: false,
    webPreferences: { partition: 'persist:extensions' } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`http://127.0.0.1:${port}/page`, {});
  });
  expect('a renderer of its own',
    contents.getProcessId() !== window.webContents.getProcessId(), true);
  const page = window.webContents.mainFrame;
  expect('page reads a web-accessible file',
    await fetchText(page, extension.url + 'open.txt'), 'open data');
  expect('page refused another file',
    (await fetchText(page, extension.url + 'data.txt')).startsWith('refused'),
    true);
  expect('page refused the manifest',
    (await fetchText(page, extension.url + 'manifest.json'))
      .startsWith('refused'), true);
  expect('page refused an escape',
    (await fetchText(page, extension.url + '%2e%2e%2fsecret.txt'))
      .startsWith('refused'), true);
  window.destroy();

  // Another session has no such extension, web-accessible file or not.
  const stranger = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    stranger.webContents.once('did-finish-load', resolve);
    stranger.webContents.loadPage(`http://127.0.0.1:${port}/page`, {});
  });
  expect('another session refused',
    (await fetchText(stranger.webContents.mainFrame, extension.url +
      'open.txt')).startsWith('refused'), true);
  stranger.destroy();

  extensions.removeExtension(extension.id);
  expect('background closed with its extension',
    await until(() => contents.isDestroyed()), true);
}

// The developer tools of a page list its session's extensions that name a
// developer-tools page, in id order, with their flags.
async function frontEndList(extensions, port) {
  const loaded = [];
  for (const [name, manifest, options] of [
    ['tools-scripting', { devtools_page: 'panel.html',
      permissions: ['scripting'] }, { allowFileAccess: true }],
    ['tools-plain', { devtools_page: '/panel.html' }, {}],
    ['no-tools', {}, {}],
  ]) {
    const dir = folder(name, { ...base, name, ...manifest },
      { 'panel.html': '<!doctype html>' });
    loaded.push(await extensions.loadExtension(dir, options));
  }
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition: 'persist:extensions' } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`http://127.0.0.1:${port}/page`, {});
  });
  const contents = window.webContents;
  const opened = new Promise((resolve) =>
    contents.once('devtools-opened', resolve));
  contents.openDevTools();
  await opened;
  const listed = await contents.devToolsWebContents.mainFrame
    .runScriptInWindow('DevToolsAPI.extensions');
  // Keys as the front end receives them, in byte order.
  const entry = ({ id, name }, experimental, fileAccess) => ({
    allowFileAccess: fileAccess, exposeExperimentalAPIs: experimental, name,
    startPage: `vireo-extensions://${id}/panel.html` });
  const expected = [entry(loaded[0], true, true), entry(loaded[1], false,
    false)].sort((a, b) => (a.startPage < b.startPage ? -1 : 1));
  expect('front end lists the developer-tools pages', listed, expected);
  contents.closeDevTools();
  window.destroy();
  for (const extension of loaded) extensions.removeExtension(extension.id);
}

app.whenReady().then(async () => {
  const server = http.createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html');
    res.end('<!doctype html><title>page</title>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const ses = session.fromPartition('persist:extensions');
  const extensions = ses.extensions;
  try {
    expect('one object', ses.extensions === extensions,
      true);
    await loadErrors(extensions);
    await loadAndEvents(extensions);
    await backgroundAndFiles(extensions, server.address().port);
    await frontEndList(extensions, server.address().port);
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  fs.rmSync(root, { recursive: true, force: true });
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
