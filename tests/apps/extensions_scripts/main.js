// Content scripts an extension's background page registers at run time,
// through the real executable: later documents get them, open ones do
// not; the functions' errors; kept scripts back in a second launch over
// the same user-data folder (VIREO_TEST_SCRIPTS_LAUNCH=second), with the
// extension's folder under VIREO_TEST_SCRIPTS_ROOT in both. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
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

async function until(read) {
  for (let i = 0; i < 500; i++) {
    const value = await Promise.resolve().then(read).catch(() => null);
    if (value) return value;
    await sleep(10);
  }
  return null;
}

const root = process.env.VIREO_TEST_SCRIPTS_ROOT;
const second = process.env.VIREO_TEST_SCRIPTS_LAUNCH === 'second';
const dir = path.join(root, 'registrar');
const outside = path.join(root, 'outside.js');

// Each script marks the document with its own attribute; the main-world
// one leaves a global the page sees.
function writeExtension() {
  fs.mkdirSync(dir, { recursive: true });
  const files = {
    'manifest.json': JSON.stringify({
      manifest_version: 3, name: 'registrar', version: '1.0',
      permissions: ['scripting'], background: { scripts: ['background.js'] },
    }),
    'background.js': `globalThis.call = (name, ...args) =>
      vireo.scripting[name](...args).then(
        (value) => ({ value: value === undefined ? 'none' : value }),
        (error) => ({ error: error.message }));`,
    'mark.js': "document.documentElement.setAttribute('data-mark', 'ran');",
    'mark2.js': "document.documentElement.setAttribute('data-mark', 'two');",
    'kept.js': "document.documentElement.setAttribute('data-kept', 'ran');",
    'main.js': 'globalThis.mainMark = 1;',
    'isolated.js': 'globalThis.isolatedMark = 1;',
    'look.css': 'body { color: rgb(1, 2, 3); }',
  };
  for (const [file, text] of Object.entries(files)) {
    fs.writeFileSync(path.join(dir, file), text);
  }
  fs.writeFileSync(outside, 'globalThis.outsideRan = 1;');
  fs.rmSync(path.join(dir, 'link.js'), { force: true });
  fs.symlinkSync(outside, path.join(dir, 'link.js'));
}

async function open(url) {
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition: 'persist:scripts' } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return window;
}

// What a page shows of the scripts: its attributes, the main world's
// global, the isolated world's (never the page's) and the sheet's colour.
async function marks(window) {
  const frame = window.webContents.mainFrame;
  await sleep(100);
  return frame.runScriptInWindow(`[
    document.documentElement.getAttribute('data-mark'),
    document.documentElement.getAttribute('data-kept'),
    typeof globalThis.mainMark, typeof globalThis.isolatedMark,
    getComputedStyle(document.body).color]`);
}

async function background(extension) {
  const contents = await until(() => webContents.getAllWebContents().find(
    (item) => item.getType() === 'backgroundPage' &&
      item.getURL().startsWith(extension.url)));
  if (!contents) throw new Error('no background page');
  await until(() => contents.mainFrame.runScriptInWindow(
    "typeof globalThis.call === 'function'"));
  return (name, ...args) => contents.mainFrame.runScriptInWindow(
    `call(${JSON.stringify(name)}, ...${JSON.stringify(args)})`);
}

const page = (port, name) => `http://127.0.0.1:${port}/${name}`;
const matches = ['http://127.0.0.1/*'];

async function firstLaunch(call, port) {
  const before = await open(page(port, 'before'));
  expect('register', await call('registerContentScripts', [
    { id: 'mark', matches, js: ['mark.js'], persistAcrossSessions: false },
    { id: 'kept', matches, js: ['kept.js'], runAt: 'document_start' },
    { id: 'main', matches, js: ['main.js'], world: 'MAIN',
      persistAcrossSessions: false },
    { id: 'isolated', matches, js: ['isolated.js'], css: ['look.css'],
      excludeMatches: ['http://127.0.0.1/skip*'],
      persistAcrossSessions: false },
  ]), { value: 'none' });
  expect('an open document gets none', await marks(before),
    [null, null, 'undefined', 'undefined', 'rgb(0, 0, 0)']);
  const after = await open(page(port, 'after'));
  expect('a new document gets them', await marks(after),
    ['ran', 'ran', 'number', 'undefined', 'rgb(1, 2, 3)']);
  const skipped = await open(page(port, 'skipped'));
  expect('excluded page', (await marks(skipped))[4], 'rgb(0, 0, 0)');
  for (const window of [before, after, skipped]) window.destroy();

  // A srcdoc frame is matched by its creator's origin when asked.
  await call('registerContentScripts', [{ id: 'fallback', matches,
    js: ['mark.js'], allFrames: true, matchOriginAsFallback: true,
    persistAcrossSessions: false }]);
  const framed = await open(page(port, 'frames'));
  await sleep(100);
  expect('srcdoc frame by its creator', await framed.webContents.mainFrame
    .frames[0].runScriptInWindow(
      "document.documentElement.getAttribute('data-mark')"), 'ran');
  framed.destroy();
  await call('unregisterContentScripts', { ids: ['fallback'] });

  const listed = await call('getRegisteredContentScripts');
  expect('listed ids and persist flags', listed.value.map((script) =>
    [script.id, script.persistAcrossSessions]), [['mark', false],
    ['kept', true], ['main', false], ['isolated', false]]);
  expect('a listed record', listed.value[1], { allFrames: false, css: [],
    excludeMatches: [], id: 'kept', js: ['kept.js'],
    matchOriginAsFallback: false, matches, persistAcrossSessions: true,
    runAt: 'document_start', world: 'ISOLATED' });
  expect('filtered list', (await call('getRegisteredContentScripts',
    { ids: ['main', 'nope'] })).value.map((script) => script.id), ['main']);
  expect('an empty filter lists all', (await call(
    'getRegisteredContentScripts', { ids: [] })).value.length, 4);

  const refused = [
    ['a duplicate in one call', [{ id: 'a', matches, js: ['mark.js'] },
      { id: 'a', matches, js: ['mark.js'] }], "Script id 'a' is taken."],
    ['an existing id', [{ id: 'mark', matches, js: ['mark.js'] }],
      "Script id 'mark' is taken."],
    ['a reserved id', [{ id: '_x', matches, js: ['mark.js'] }],
      "Script id '_x' must not start with '_'."],
    ['no matches', [{ id: 'bare', js: ['mark.js'] }],
      "Script 'bare' has no 'matches': give it at least one pattern."],
    ['a missing file', [{ id: 'gone', matches, js: ['nope.js'] }],
      "Could not load file: 'nope.js'."],
    ['a climbing name', [{ id: 'up', matches, js: ['../outside.js'] }],
      "Could not load file: '../outside.js'."],
    ['an absolute name', [{ id: 'abs', matches, js: [outside] }],
      `Could not load file: '${outside}'.`],
    ['a link out', [{ id: 'link', matches, js: ['link.js'] }],
      "Could not load file: 'link.js'."],
  ];
  for (const [name, scripts, error] of refused) {
    expect(name, await call('registerContentScripts', scripts), { error });
  }
  expect('nothing of the refused calls stays', (await call(
    'getRegisteredContentScripts')).value.length, 4);
  expect('a refused file withdraws its id', await call(
    'registerContentScripts', [{ id: 'gone', matches, js: ['isolated.js'],
      persistAcrossSessions: false }]), { value: 'none' });

  expect('update of an unknown id', await call('updateContentScripts',
    [{ id: 'never', js: ['mark.js'] }]), { error: "No script with id " +
      "'never' is registered: there is none to update" });
  expect('update to a missing file', await call('updateContentScripts',
    [{ id: 'mark', js: ['nope.js'] }]), { error:
      "Could not load file: 'nope.js'." });
  expect('update', await call('updateContentScripts',
    [{ id: 'mark', js: ['mark2.js'] }]), { value: 'none' });
  const updated = (await call('getRegisteredContentScripts',
    { ids: ['mark'] })).value[0];
  expect('an update keeps the other fields',
    [updated.js, updated.matches, updated.persistAcrossSessions],
    [['mark2.js'], matches, false]);
  const later = await open(page(port, 'later'));
  expect('the update reaches new documents', (await marks(later))[0], 'two');
  later.destroy();

  expect('unregister an unknown id', await call('unregisterContentScripts',
    { ids: ['never'] }), { error: "Nonexistent script id 'never'." });
  expect('unregister', await call('unregisterContentScripts',
    { ids: ['mark', 'gone'] }), { value: 'none' });
  expect('what is left', (await call('getRegisteredContentScripts')).value
    .map((script) => script.id), ['kept', 'main', 'isolated']);
}

async function secondLaunch(call, port) {
  expect('only the kept script is back', (await call(
    'getRegisteredContentScripts')).value.map((script) =>
    [script.id, script.persistAcrossSessions]), [['kept', true]]);
  const window = await open(page(port, 'again'));
  expect('it runs in new documents', await marks(window),
    [null, 'ran', 'undefined', 'undefined', 'rgb(0, 0, 0)']);
  window.destroy();
  expect('an empty filter unregisters all', await call(
    'unregisterContentScripts', { ids: [] }), { value: 'none' });
  expect('none left', (await call('getRegisteredContentScripts')).value, []);
}

app.whenReady().then(async () => {
  const server = http.createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html');
    res.end(req.url === '/frames' ? '<!doctype html><body>frames<iframe ' +
      'srcdoc="<p>s</p>"></iframe></body>' :
      '<!doctype html><html><body>page</body></html>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    if (!second) writeExtension();
    const extensions = session.fromPartition('persist:scripts').extensions;
    const extension = await extensions.loadExtension(dir);
    const call = await background(extension);
    if (second) {
      await secondLaunch(call, server.address().port);
    } else {
      await firstLaunch(call, server.address().port);
    }
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
