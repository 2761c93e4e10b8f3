// A page's developer tools: opened docked in its window or in a window of
// their own, closed and toggled with their events; the front end is a
// sandboxed contents of its own whose console evaluates in the inspected
// page over the page's agent host, next to a debugger client.
// Prints "FAILED <name>: <why>" for each check that does not hold, then
// exits 1.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, WebPageWindow, webContents, session } = require('vireo');
const { WebContents } = webContents;
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const tick = (ms = 10) => new Promise((resolve) => setTimeout(resolve, ms));
const pageUrl = 'file://' + path.join(__dirname, 'page.html');
const once = (emitter, name) =>
  new Promise((resolve) => emitter.once(name, () => resolve(name)));

async function newPage() {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(pageUrl, {});
  });
  return window;
}

// Runs `script` in the front end's own page.
const inFrontEnd = (contents, script) =>
  contents.devToolsWebContents.mainFrame.runScriptInWindow(script);

async function openAndClose(window) {
  const contents = window.webContents;
  const events = [];
  for (const name of ['devtools-opened', 'devtools-closed']) {
    contents.on(name, () => events.push(name));
  }
  expect('closed at first', [contents.isDevToolsOpened(),
    contents.devToolsWebContents], [false, null]);
  const opened = once(contents, 'devtools-opened');
  // Two shows before the front end loads make one front end.
  contents.openDevTools();
  contents.openDevTools({ mode: 'bottom' }, 'ignored');
  await opened;
  await tick(50);
  expect('one opened event per load', events, ['devtools-opened']);
  expect('opened', contents.isDevToolsOpened(), true);
  const front = contents.devToolsWebContents;
  expect('front end is its own contents', [front !== null, front !== contents,
    typeof front.id], [true, true, 'number']);
  expect('same object while open', contents.devToolsWebContents === front,
    true);
  expect('front end has no Node', await inFrontEnd(contents,
    'typeof require + " " + typeof process'), 'undefined undefined');
  expect('told its inspected contents', await inFrontEnd(contents,
    '[DevToolsAPI.inspectedTabId, DevToolsAPI.calls.includes("setInspectedTabId")]'),
  [contents.id, true]);
  // The console evaluates in the inspected page.
  expect('title through the console', await inFrontEnd(contents, `
    DevToolsConsole.evaluate('document.title')
      .then(() => DevToolsConsole.lines.at(-1))`),
  { kind: 'result', text: 'inspected page' });
  expect('an exception', await inFrontEnd(contents, `
    DevToolsConsole.evaluate('nope.never')
      .then(() => DevToolsConsole.lines.at(-1).kind)`), 'error');
  // The page's console lines reach the front end's console.
  await contents.mainFrame.runScriptInWindow(
    'console.log("later line", 7); 1');
  let logged = [];
  for (let i = 0; i < 100 && !logged.includes('later line 7'); ++i) {
    await tick(20);
    logged = await inFrontEnd(contents,
      'DevToolsConsole.lines.filter((l) => l.kind === "log").map((l) => l.text)');
  }
  expect('page console in the front end', logged.includes('later line 7'), true);
  // A debugger attaches beside the front end.
  contents.debugger.attach();
  expect('debugger beside', (await contents.debugger.sendCommand(
    'Runtime.evaluate', { expression: '2 + 3', returnByValue: true }))
    .result.value, 5);
  contents.debugger.detach();
  // A large result arrives whole.
  expect('a large result', await inFrontEnd(contents, `
    DevToolsConsole.evaluate('"x".repeat(34 * 1024 * 1024)')
      .then(() => DevToolsConsole.lines.at(-1).text.length)`), 34 * 1024 * 1024);
  // Past 32 MiB the answer comes in pieces cut on character boundaries:
  // a run of three-byte characters shifted by 0, 1 and 2 puts the cut
  // inside a character at least twice. A smaller answer sent after it
  // still comes after it.
  for (const shift of [0, 1, 2]) {
    expect(`pieces whole, shift ${shift}`, await inFrontEnd(contents, `(() => {
      const text = 'x'.repeat(32 * 1024 * 1024 - 200 + ${shift}) +
                   '\u20ac'.repeat(100) + 'end';
      const pieces = () => DevToolsAPI.calls
        .filter((c) => c === 'dispatchMessageChunk').length;
      const before = pieces();
      const answers = [];
      const both = [
        DevToolsConsole.evaluate(
          "'x'.repeat(${32 * 1024 * 1024 - 200 + shift}) + " +
          "'\\u20ac'.repeat(100) + 'end'")
          .then((a) => answers.push(a.result.result.value === text)),
        DevToolsConsole.evaluate('1 + 1')
          .then((a) => answers.push(a.result.result.value)),
      ];
      return Promise.all(both).then(() => [answers, pieces() - before]);
    })()`), [[true, 2], 2]);
  }

  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
  expect('closed', [contents.isDevToolsOpened(), contents.devToolsWebContents,
    front.isDestroyed()], [false, null, true]);
  expect('events', events, ['devtools-opened', 'devtools-closed']);
  contents.closeDevTools();
  await tick(20);
  expect('closing again is quiet', events.length, 2);

  // Toggle opens a closed front end and closes an open one.
  const reopened = once(contents, 'devtools-opened');
  contents.toggleDevTools();
  await reopened;
  expect('toggle opens', contents.isDevToolsOpened(), true);
  const reclosed = once(contents, 'devtools-closed');
  contents.toggleDevTools();
  await reclosed;
  expect('toggle closes', contents.isDevToolsOpened(), false);

  // Inspect element opens a front end that was never opened.
  const inspected = once(contents, 'devtools-opened');
  contents.inspectElement(1, 2);
  await inspected;
  expect('inspect opens', contents.isDevToolsOpened(), true);
  const frontFrame = contents.devToolsWebContents.mainFrame;
  const closeMessage = 'webui.send("embedderMessage", ' +
    '[{id: 9, method: "closeWindow", params: []}]); 1';
  // The front end's page is asked first: a page the user acted in may
  // hold it open.
  await frontFrame.runScriptInWindow(`window.asked = 0;
    window.onbeforeunload = (event) => { window.asked++;
      event.preventDefault(); event.returnValue = 'stay'; }; 1`, true);
  // Back after the page's word to the browser that it has a listener.
  await frontFrame.runScriptInWindow('1');
  await frontFrame.runScriptInWindow(closeMessage);
  let asked = 0;
  for (let i = 0; i < 100 && asked === 0; ++i) {
    await tick(20);
    asked = await frontFrame.runScriptInWindow('window.asked');
  }
  await tick(50);
  expect('the page held the front end open', [asked,
    contents.isDevToolsOpened(),
    await frontFrame.runScriptInWindow('DevToolsAPI.acks.some(([id]) => id === 9)')],
  [1, true, true]);
  // Let go, the front end's own close message closes it. The front end
  // goes before the script answers.
  await frontFrame.runScriptInWindow('window.onbeforeunload = null; 1');
  const gone = once(contents, 'devtools-closed');
  frontFrame.runScriptInWindow(closeMessage).catch(() => {});
  await gone;
  expect('closed by the front end', contents.isDevToolsOpened(), false);
}

async function titles(window) {
  const contents = window.webContents;
  expect('no title', contents.getDevToolsTitle(), '');
  contents.setDevToolsTitle('Tools & <more>');
  expect('title kept', contents.getDevToolsTitle(), 'Tools & <more>');
  const opened = once(contents, 'devtools-opened');
  contents.openDevTools({ mode: 'undocked', title: 'Own window' });
  await opened;
  expect('title from the options', contents.getDevToolsTitle(), 'Own window');
  expect('undocked open', contents.isDevToolsOpened(), true);
  const closed = once(contents, 'devtools-closed');
  window.destroy();
  // The front end goes with its page, quietly: the page's object is gone.
  await Promise.race([closed, tick(300)]);
}

async function overlayWindow() {
  // The window's controls lie over its right edge: tools asked there open
  // in a window of their own.
  const window = new WebPageWindow({ show: false, titleBarStyle: 'hidden',
    titleBarOverlay: true });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(pageUrl, {});
  });
  const contents = window.webContents;
  const opened = once(contents, 'devtools-opened');
  contents.openDevTools({ mode: 'right' });
  await opened;
  expect('the right side undocks under the overlay',
    await inFrontEnd(contents, 'DevToolsAPI.dockSide'), 'undocked');
  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
  window.destroy();
}

async function noWindow() {
  // A contents shown in no window opens its tools in a window of their own.
  const contents = new WebContents({});
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(pageUrl, {});
  });
  const opened = once(contents, 'devtools-opened');
  contents.openDevTools();
  await opened;
  expect('no window opens', contents.isDevToolsOpened(), true);
  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
  contents.destroy();
}

// Sends one embedder message as the front end does: a console line with
// the binding's prefix.
const sendRaw = (contents, message) => inFrontEnd(contents,
  `webui.send("embedderMessage", [JSON.parse(${JSON.stringify(message)})]);
   1`);
// The front end's acknowledgements of `id` so far.
const acksOf = (contents, id) => inFrontEnd(contents,
  `DevToolsAPI.acks.filter((a) => a[0] === ${id})`);
// One service of the embedder, answered with its result.
const ask = (contents, method, params) => inFrontEnd(contents,
  `DevToolsHost.send(${JSON.stringify(method)}, ${JSON.stringify(params)})`);

async function messages(contents) {
  // The envelope: missing parameters are an empty list, parameters that
  // are no list are dropped unanswered, a missing id is answered as 0, and
  // an unknown name is answered without a result.
  await sendRaw(contents, JSON.stringify({ id: 501, method: 'getHostConfig' }));
  await sendRaw(contents,
    JSON.stringify({ id: 502, method: 'getHostConfig', params: 'x' }));
  await sendRaw(contents, JSON.stringify({ method: 'resetZoom', params: [] }));
  await sendRaw(contents,
    JSON.stringify({ id: 503, method: 'noSuchThing', params: [] }));
  await ask(contents, 'getHostConfig', []);
  expect('no parameters', await acksOf(contents, 501), [[501, {}]]);
  expect('parameters no list', await acksOf(contents, 502), []);
  expect('no id', await acksOf(contents, 0), [[0]]);
  expect('unknown name', await acksOf(contents, 503), [[503]]);
  expect('sync', await ask(contents, 'getSyncInformation', []),
    { isSyncActive: false });

  // Settings are texts in the context's preferences.
  await ask(contents, 'clearPreferences', []);
  await ask(contents, 'setPreference', ['panel', 'console']);
  await ask(contents, 'setPreference', ['count', '12']);
  await ask(contents, 'setPreference', ['gone', 'soon']);
  await ask(contents, 'removePreference', ['gone']);
  expect('a setting', await ask(contents, 'getPreference', ['count']), '12');
  // No result comes back as null through the script run.
  expect('no setting', await ask(contents, 'getPreference', ['gone']), null);
  expect('all settings', await ask(contents, 'getPreferences', []),
    { count: '12', panel: 'console' });
  expect('a bad setting is answered', await ask(contents, 'setPreference',
    [1]), null);

  // Zoom walks the table of steps and stops at its ends, still storing.
  const front = contents.devToolsWebContents;
  const level = (factor) => Math.log(factor) / Math.log(1.2);
  const near = (a, b) => Math.abs(a - b) < 1e-9;
  await ask(contents, 'resetZoom', []);
  expect('reset', front.getZoomLevel(), 0);
  await ask(contents, 'zoomIn', []);
  expect('one step in', near(front.getZoomLevel(), level(1.1)), true);
  for (let i = 0; i < 20; ++i) await ask(contents, 'zoomIn', []);
  expect('last step', near(front.getZoomLevel(), level(4)), true);
  for (let i = 0; i < 30; ++i) await ask(contents, 'zoomOut', []);
  expect('first step', near(front.getZoomLevel(), level(0.25)), true);
  await ask(contents, 'resetZoom', []);
  expect('reset again', front.getZoomLevel(), 0);

  // Show in folder opens the folder, then selects the item.
  const shellControls = process._linkedBinding('shell_test');
  const root = process.env.VIREO_WINDOWS_DRIVES.replace(/^C=/, '');
  fs.mkdirSync(path.join(root, 'docs'), { recursive: true });
  fs.writeFileSync(path.join(root, 'docs', 'a.txt'), 'a');
  shellControls.reset();
  await ask(contents, 'showItemInFolder', ['']);
  await ask(contents, 'showItemInFolder', ['C:\\docs\\a.txt']);
  let select;
  for (let i = 0; i < 100 && !select; ++i) {
    await tick(20);
    select = shellControls.calls().find(
      (c) => c.call === 'SHOpenFolderAndSelectItems');
  }
  expect('shown in folder', select && [select.folder, select.items],
    ['C:\\docs\\', ['C:\\docs\\a.txt']]);

  // The colour picker: each colour the user picks reaches the front end
  // while it is on; a second start keeps one picker.
  const appControls = process._linkedBinding('app_testing');
  const picked = () => inFrontEnd(contents, `DevToolsAPI.received
      .filter((r) => r[0] === 'eyeDropperColorPicked')`);
  await ask(contents, 'setEyeDropperActive', [true]);
  await ask(contents, 'setEyeDropperActive', [true]);
  expect('one picker', appControls.pickEyeDropperColor(1, 2, 3, 255), 1);
  let colours = [];
  for (let i = 0; i < 100 && colours.length < 1; ++i) {
    await tick(10);
    colours = await picked();
  }
  expect('picked colour', colours,
    [['eyeDropperColorPicked', { a: 255, b: 3, g: 2, r: 1 }]]);
  await ask(contents, 'setEyeDropperActive', [false]);
  await ask(contents, 'setEyeDropperActive', [false]);
  expect('picker off', appControls.pickEyeDropperColor(9, 9, 9, 9), 0);
}

async function loads(contents) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'front-end-loads-'));
  fs.writeFileSync(path.join(dir, 'binary'), Buffer.from([0xff, 0xfe]));
  fs.writeFileSync(path.join(dir, 'text'), 'plain é');
  fs.writeFileSync(path.join(dir, 'empty'), '');
  const fileUrl = (name) => 'file://' + path.join(dir, name);
  const streams = (id) => inFrontEnd(contents,
    `DevToolsAPI.streams[${id}] || []`);
  const load = (url, headers, id) =>
    ask(contents, 'loadNetworkResource', [url, headers, id]);

  const binary = await load(fileUrl('binary'), '', 1);
  expect('bytes as Base64', await streams(1), [['//4=', true]]);
  expect('file answer', binary.statusCode, 200);
  await load(fileUrl('text'), '', 2);
  expect('text as text', await streams(2), [['plain é', false]]);
  expect('empty body', [(await load(fileUrl('empty'), '', 3)).statusCode,
    await streams(3)], [200, []]);
  expect('invalid URL', [await load('not a url', '', 4), await streams(4)],
    [{ statusCode: 404 }, []]);

  // A scheme of the front end's session.
  session.fromPartition('').protocol.registerStringProtocol('tools-src',
    (request, answer) => answer({ data: `src ${request.url}`,
      mimeType: 'text/plain' }));
  const scheme = await load('tools-src://h/map', '', 5);
  expect('registered scheme', [scheme.statusCode, await streams(5)],
    [200, [['src tools-src://h/map', false]]]);

  // A loopback server: the request's headers arrive, a repeated response
  // header keeps its later value, an error status is an answer.
  let seen;
  const server = http.createServer((request, response) => {
    seen = request.headers['x-asked'];
    response.setHeader('X-Twice', ['first', 'later']);
    response.statusCode = request.url === '/missing' ? 404 : 200;
    response.end(request.url === '/missing' ? '' : 'served');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const served = await load(`${base}/x`, 'X-Asked: yes\nnot a header', 6);
  expect('server', [served.statusCode, served.headers['x-twice'] ||
    served.headers['X-Twice'], seen, await streams(6)],
  [200, 'later', 'yes', [['served', false]]]);
  expect('error status', (await load(`${base}/missing`, '', 7)).statusCode,
    404);
  await new Promise((resolve) => server.close(resolve));
  // Nothing listens there now: the failure says which error it was.
  const refused = await load(`${base}/x`, '', 8);
  expect('refused', [refused.statusCode, typeof refused.netError,
    refused.netError < 0, /^ERR_/.test(refused.netErrorString)],
  [404, 'number', true, true]);
  fs.rmSync(dir, { recursive: true, force: true });
}

// The front end's workspace answers since `from`, once `done` holds.
async function answers(contents, from, done) {
  let got = [];
  for (let i = 0; i < 200; ++i) {
    got = (await inFrontEnd(contents, 'DevToolsAPI.received')).slice(from);
    if (done(got)) break;
    await tick(10);
  }
  return got;
}
const received = async (contents) =>
  (await inFrontEnd(contents, 'DevToolsAPI.received')).length;

async function workspace(contents) {
  const dialogs = process._linkedBinding('dialog_test');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'front-end-workspace-'));
  const folder = path.join(dir, 'project');
  const other = path.join(dir, 'other');
  fs.mkdirSync(path.join(folder, 'src'), { recursive: true });
  fs.mkdirSync(path.join(folder, 'skipped'));
  fs.mkdirSync(other);
  fs.writeFileSync(path.join(folder, 'a.txt'), 'has the needle');
  fs.writeFileSync(path.join(folder, 'src', 'b.js'), 'no match');
  fs.writeFileSync(path.join(folder, 'skipped', 'c.txt'), 'needle too');
  // A link out of the folder is never followed.
  fs.writeFileSync(path.join(other, 'outside.txt'), 'needle outside');
  fs.symlinkSync(other, path.join(folder, 'link'));

  const throwsEmpty = (fn) => {
    try { fn(); } catch (e) {
      return e.constructor === Error && e.message === 'path cannot be empty';
    }
    return false;
  };
  expect('empty paths throw', [throwsEmpty(() => contents.addWorkSpace('')),
    throwsEmpty(() => contents.removeWorkSpace(''))], [true, true]);

  // Added from script: an empty type, announced once.
  let from = await received(contents);
  contents.addWorkSpace(folder);
  contents.addWorkSpace(folder);
  let got = await answers(contents, from, (g) => g.length > 0);
  await tick(50);
  got = (await inFrontEnd(contents, 'DevToolsAPI.received')).slice(from);
  expect('added once', got.map((g) => [g[0], g[1], g[2].type,
    g[2].fileSystemPath]), [['fileSystemAdded', '', '', folder]]);
  const added = got[0][2];
  // The rights on the folder go to the front end's process, never the
  // page's.
  const rights = process._linkedBinding('contents_test').fileSystemRights;
  const frontEndProcess = contents.devToolsWebContents.getProcessId();
  const allRights = ['read', 'write', 'create', 'delete', 'path'];
  expect('granted to the front end only', [
    rights(frontEndProcess, folder), rights(contents.getProcessId(), folder),
    frontEndProcess !== contents.getProcessId()], [allRights, [], true]);
  expect('its description', [Object.keys(added).sort(),
    /^filesystem:.*\/isolated\/[0-9A-F]{32}\/<root>\/$/.test(added.rootURL)],
  [['fileSystemName', 'fileSystemPath', 'rootURL', 'type'], true]);

  // Added from the front end: the user picks the folder, the front end's
  // type is kept; a cancelled pick answers nothing.
  dialogs.queueFileDialogAnswer('cancel');
  await ask(contents, 'addFileSystem', ['snippets']);
  dialogs.queueFileDialogAnswer('choose', [other]);
  from = await received(contents);
  await ask(contents, 'addFileSystem', ['snippets']);
  got = await answers(contents, from, (g) => g.length > 0);
  expect('picked folder', got.map((g) => [g[0], g[2].type,
    g[2].fileSystemPath]), [['fileSystemAdded', 'snippets', other]]);
  from = await received(contents);
  await ask(contents, 'requestFileSystems', []);
  got = await answers(contents, from, (g) => g.length > 0);
  expect('listed', got[0][0] === 'fileSystemsLoaded' &&
    got[0][1].map((f) => [f.fileSystemPath, f.type]).sort(),
  [[other, 'snippets'], [folder, '']]);

  // Search finds files holding the query, inside the folder only;
  // a folder nobody added answers at once with nothing.
  from = await received(contents);
  await ask(contents, 'searchInPath', [4, folder, 'needle']);
  got = await answers(contents, from, (g) => g.length > 0);
  expect('search', [got[0][0], got[0][1], got[0][2], got[0][3].sort()],
    ['searchCompleted', 4, folder,
      [path.join(folder, 'a.txt'), path.join(folder, 'skipped', 'c.txt')]]);
  from = await received(contents);
  await ask(contents, 'searchInPath', [5, dir, 'needle']);
  got = await answers(contents, from, (g) => g.length > 0);
  expect('search not added', got, [['searchCompleted', 5, dir, []]]);

  // Indexing counts the files, skipping excluded folders, then ends.
  from = await received(contents);
  await ask(contents, 'indexPath', [6, folder,
    JSON.stringify([path.join(folder, 'skipped'), 3])]);
  got = await answers(contents, from,
    (g) => g.some((a) => a[0] === 'indexingDone'));
  expect('indexing', [got[0], got.filter((a) => a[0] === 'indexingWorked')
    .length, got.at(-1)], [['indexingTotalWorkCalculated', 6, folder, 2], 2,
    ['indexingDone', 6, folder]]);
  from = await received(contents);
  await ask(contents, 'indexPath', [7, dir, '']);
  got = await answers(contents, from, (g) => g.length > 0);
  expect('index not added', got, [['indexingDone', 7, dir]]);
  // Stopping an id nobody runs does nothing; the id is free after done.
  await ask(contents, 'stopIndexing', [99]);
  from = await received(contents);
  await ask(contents, 'indexPath', [6, folder, '[]']);
  got = await answers(contents, from,
    (g) => g.some((a) => a[0] === 'indexingDone'));
  expect('id used again', got[0], ['indexingTotalWorkCalculated', 6, folder, 3]);

  // Saves go where the user chose; appends follow the last save of a URL.
  const first = path.join(dir, 'first.txt');
  const second = path.join(dir, 'second.txt');
  from = await received(contents);
  dialogs.queueFileDialogAnswer('choose', [first]);
  await ask(contents, 'save', ['doc://x', 'one', false, false]);
  dialogs.queueFileDialogAnswer('choose', [second]);
  await ask(contents, 'save', ['doc://x', 'dHdv', true, true]);
  await ask(contents, 'append', ['doc://x', '+more']);
  await ask(contents, 'append', ['doc://never', 'lost']);
  dialogs.queueFileDialogAnswer('choose', [path.join(dir, 'bad.txt')]);
  await ask(contents, 'save', ['doc://bad', '!!not base64', false, true]);
  dialogs.queueFileDialogAnswer('cancel');
  await ask(contents, 'save', ['doc://gone', 'x', false, false]);
  got = await answers(contents, from, (g) => g.length >= 5);
  expect('save answers', got, [['savedURL', 'doc://x', first],
    ['savedURL', 'doc://x', second], ['appendedToURL', 'doc://x'],
    ['savedURL', 'doc://bad', path.join(dir, 'bad.txt')],
    ['canceledSaveURL', 'doc://gone']]);
  let bytes = [];
  for (let i = 0; i < 100; ++i) {
    bytes = [first, second].map((f) => fs.existsSync(f) &&
      fs.readFileSync(f, 'utf8'));
    if (bytes[1] === 'two+more') break;
    await tick(10);
  }
  expect('saved bytes', [...bytes, fs.existsSync(path.join(dir, 'bad.txt'))],
    ['one', 'two+more', false]);

  // Removing answers even for a folder never added; a removed folder is
  // no longer searched.
  from = await received(contents);
  contents.removeWorkSpace(folder);
  await ask(contents, 'removeFileSystem', [other]);
  await ask(contents, 'removeFileSystem', [dir]);
  await ask(contents, 'searchInPath', [8, folder, 'needle']);
  got = await answers(contents, from, (g) => g.length >= 4);
  expect('removed', got, [['fileSystemRemoved', folder],
    ['fileSystemRemoved', other], ['fileSystemRemoved', dir],
    ['searchCompleted', 8, folder, []]]);
  expect('rights of a removed folder', rights(frontEndProcess, folder),
    ['path']);

  // Two asks of the front end become events of the page's contents.
  const events = [];
  contents.once('devtools-open-url', (event, url) => events.push(url));
  contents.once('devtools-search-query', (event, query) =>
    events.push(query));
  await ask(contents, 'openInNewTab', ['https://example.test/']);
  await ask(contents, 'openSearchResultsInNewTab', ['a query']);
  expect('events', events, ['https://example.test/', 'a query']);

  // A front end showing another page is granted nothing.
  const front = contents.devToolsWebContents;
  await new Promise((resolve) => {
    front.once('did-finish-load', resolve);
    front.loadPage(pageUrl, {});
  });
  contents.addWorkSpace(other);
  expect('nothing for another page', rights(front.getProcessId(), other), []);
  fs.rmSync(dir, { recursive: true, force: true });
}

async function services(window) {
  const contents = window.webContents;
  const opened = once(contents, 'devtools-opened');
  contents.openDevTools();
  await opened;
  await messages(contents);
  await loads(contents);
  await workspace(contents);
  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
}

// Worker targets the test makes, as running workers would be.
async function workers(window) {
  const controls = process._linkedBinding('app_testing');
  const contents = window.webContents;
  // Inspecting a service worker with none opens nothing.
  contents.inspectServiceWorker();
  await tick(50);
  expect('no service worker, no tools', contents.isDevToolsOpened(), false);
  const first = controls.addWorkerTarget('shared_worker', 'https://a.test/w.js');
  const second = controls.addWorkerTarget('shared_worker', 'https://b.test/w.js');
  const service = controls.addWorkerTarget('service_worker',
    'https://a.test/sw.js');
  expect('shared workers', contents.getAllSharedWorkers(), [
    { id: first, url: 'https://a.test/w.js' },
    { id: second, url: 'https://b.test/w.js' }]);
  // By id: attached without opening; an unknown id changes nothing.
  contents.inspectSharedWorkerById(second);
  contents.inspectSharedWorkerById('no-such-id');
  contents.inspectSharedWorkerById(service);
  expect('attached by id', [controls.isWorkerTargetAttached(second),
    controls.isWorkerTargetAttached(service), contents.isDevToolsOpened()],
  [true, false, false]);
  // The first service worker: opened and attached.
  const opened = once(contents, 'devtools-opened');
  contents.inspectServiceWorker();
  await opened;
  expect('service worker inspected', [controls.isWorkerTargetAttached(service),
    controls.isWorkerTargetAttached(second)], [true, false]);
  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
  const reopened = once(contents, 'devtools-opened');
  contents.inspectSharedWorker();
  await reopened;
  expect('first shared worker inspected',
    controls.isWorkerTargetAttached(first), true);
  const reclosed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await reclosed;

  // With the switch off nothing opens and nothing is listed.
  const off = new WebPageWindow({ show: false,
    webPreferences: { devTools: false } });
  const offContents = off.webContents;
  expect('switch off lists nothing', offContents.getAllSharedWorkers(), []);
  offContents.openDevTools();
  offContents.inspectElement(1, 1);
  offContents.inspectSharedWorker();
  offContents.inspectSharedWorkerById(first);
  await tick(100);
  expect('switch off opens nothing', [offContents.isDevToolsOpened(),
    controls.isWorkerTargetAttached(first)], [false, false]);
  off.close();
  controls.clearWorkerTargets();
}

// The front end is the tools' built-in page, its script one of its files;
// the inspected page can neither read them nor go there.
async function builtInPage(window) {
  const contents = window.webContents;
  const opened = once(contents, 'devtools-opened');
  contents.openDevTools();
  await opened;
  const front = contents.devToolsWebContents;
  expect('served from its own scheme', front.getURL(),
    'devtools://devtools/bundled/devtools_app.html');
  expect('its script from its own files', await inFrontEnd(contents,
    '[document.scripts[0].src, typeof DevToolsAPI.dispatchMessage]'),
  ['devtools://devtools/bundled/devtools_app.js', 'function']);
  const file = 'devtools://devtools/bundled/devtools_app.js';
  expect('the page cannot read it', await contents.mainFrame.runScriptInWindow(
    `fetch('${file}').then(() => 'fetched', (e) => e.name)`), 'TypeError');
  // The front end styles itself from the theme's colours, which no
  // other page reads.
  const colour = `getComputedStyle(document.documentElement)
    .getPropertyValue('--sys-color-background-0').trim()`;
  let themed = '';
  for (let i = 0; i < 100 && !themed; ++i) {
    themed = await inFrontEnd(contents, colour);
    if (!themed) await tick(20);
  }
  expect('the front end has the theme', /^#[0-9a-f]{6}/i.test(themed), true);
  expect('the page cannot read the theme',
    await contents.mainFrame.runScriptInWindow(`fetch(
      'devtools://theme/colors.css?sets=ui').then(() => 'fetched',
      (e) => e.name)`), 'TypeError');
  await contents.mainFrame.runScriptInWindow(
    `location.href = '${file.replace('.js', '.html')}'; 1`);
  await tick(300);
  expect('the page cannot go there', contents.getURL(), pageUrl);
  // The embedder binding is the front end's alone; a console line is no
  // message.
  expect('no binding in the page', await contents.mainFrame.runScriptInWindow(
    'typeof webui'), 'undefined');
  expect('a binding in the front end', await inFrontEnd(contents,
    'typeof webui.send'), 'function');
  await inFrontEnd(contents, `console.debug("\\u0001embedder:" +
    JSON.stringify({id: 9, method: "closeWindow", params: []})); 1`);
  await tick(100);
  expect('a console line closes nothing', contents.isDevToolsOpened(), true);
  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
}

app.whenReady().then(async () => {
  try {
    const window = await newPage();
    await services(window);
    await workers(window);
    await builtInPage(window);
    await openAndClose(window);
    await titles(window);
    await overlayWindow();
    await noWindow();
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
