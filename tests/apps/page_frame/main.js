// The renderer frame module through real renderers: the frame object of a
// page's own frame, objects without a frame, zoom of the page's view,
// sheets inserted into the page's pixels, script run in the page's main
// world with its results carried back, and the frame tree. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

function load(contents, name) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', name), {});
  });
}

function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return '0x' + (((bytes[i + 3] << 24) | (bytes[i + 2] << 16) |
    (bytes[i + 1] << 8) | bytes[i]) >>> 0).toString(16).toUpperCase();
}

// Run in a page that has Node: every member's behaviour, one table each.
const pageChecks = `(async () => {
  const frame = require('vireo').pageFrame;
  const out = {};
  out.same = frame === require('vireo').pageFrame;
  out.className = frame.constructor.name;
  const members = ['setZoomLevel', 'getZoomLevel', 'setZoomFactor',
    'getZoomFactor', 'insertCSS', 'removeInsertedCSS', 'executeJavaScript',
    'parent', 'top', 'setName', 'getWebPreference',
    'setVisualZoomLevelLimits', 'insertText', 'getEvalAllowed',
    'executeJavaScriptInIsolatedWorld', 'setIsolatedWorldInfo',
    'findFrameBySelector', 'findFrameByName', 'findFrameForObject', 'opener',
    'firstChild', 'nextSibling', 'findFrameByToken', 'setSpellCheckProvider',
    'isWordMisspelled', 'getWordSuggestions'];
  const bare = new frame.constructor();
  out.bare = members.filter((name) => {
    try { bare[name]('x', 'y'); } catch (e) {
      return !(e instanceof TypeError && e.message === 'Object has been destroyed');
    }
    return true;
  });
  frame.setZoomLevel(1);
  out.level = frame.getZoomLevel();
  out.factor = Math.round(frame.getZoomFactor() * 1000) / 1000;
  frame.setZoomFactor(1.44);
  out.fromFactor = Math.round(frame.getZoomLevel() * 1000) / 1000;
  out.badFactors = [0, NaN, -1].map((factor) => {
    try { frame.setZoomFactor(factor); return 'no error'; } catch (e) {
      return e.message.length;
    }
  });
  out.argument = (() => {
    try { frame.setZoomLevel('big'); return 'no error'; } catch (e) {
      return e instanceof TypeError;
    }
  })();
  frame.setZoomLevel(0);
  out.five = await frame.executeJavaScript('Promise.resolve(5)');
  const order = [];
  await frame.executeJavaScript('7',
    (result, error) => order.push(['callback', result, error === undefined]))
    .then((value) => order.push(['promise', value]));
  await frame.executeJavaScript('8', true,
    (result) => order.push(['after gesture', result]));
  out.order = order;
  window.shared = {};
  out.identity = (await frame.executeJavaScript('window.shared')) === window.shared;
  const failed = [];
  await frame.executeJavaScript('throw new Error("boom")',
    (result, error) => failed.push(result === undefined, error.message))
    .catch((e) => failed.push(e.message));
  await frame.executeJavaScript('Promise.reject(new Error("late"))')
    .catch((e) => failed.push(e.message));
  out.failed = failed;
  frame.setName('named');
  out.preferences = [window.name, ...['nodeIntegration', 'isWebView',
    'hiddenPage', 'webviewTag', 'bogus'].map((key) =>
    frame.getWebPreference(key)), frame.setVisualZoomLevelLimits(1, 3),
  frame.getEvalAllowed()];
  const field = document.createElement('input');
  document.body.appendChild(field);
  field.focus();
  const typed = [];
  field.addEventListener('input', (event) => typed.push(event.inputType));
  frame.insertText('hi');
  out.typed = [field.value, typed];
  field.remove();
  out.parent = frame.parent();
  const top = frame.top();
  out.top = [top !== frame, top instanceof frame.constructor, top.getZoomLevel()];
  return out;
})()`;

async function nodePage() {
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true, webPreferences: { nodeIntegration: true,
      contextIsolation: false, sandbox: false } });
  const contents = window.webContents;
  await load(contents, 'plain.html');
  const out = await contents.mainFrame.runScriptInWindow(pageChecks);
  expect('module', [out.same, out.className, out.bare], [true, 'WebFrame', []]);
  expect('zoom', [out.level, out.factor, out.fromFactor, out.badFactors,
    out.argument], [1, 1.2, 2, [46, 46, 46], true]);
  expect('script', [out.five, out.order, out.identity, out.failed], [5, [
    ['callback', 7, true], ['promise', 7], ['after gesture', 8]], true,
  [true, 'Uncaught Error: boom', 'Uncaught Error: boom', 'Uncaught Error: late']]);
  expect('tree', [out.parent, out.top], [null, [true, true, 0]]);
  expect('preferences', out.preferences,
    ['named', true, false, false, false, null, undefined, true]);
  expect('typed', out.typed, ['hi', ['insertText']]);

  // The page's zoom reaches the browser: the box grows by 1.2.
  const zoomTo = (level) => contents.mainFrame.runScriptInWindow(
    `require('vireo').pageFrame.setZoomLevel(${level})`);
  await zoomTo(1);
  expect('zoomed box', [pixel(await contents.capturePage(), 125, 80)],
    ['0xFFFF0000']);
  await zoomTo(0);
  expect('unzoomed box', [pixel(await contents.capturePage(), 125, 80)],
    ['0xFFFFFFFF']);

  // Sheets: a user sheet loses to the page's rule, an author sheet (and
  // an unknown origin) wins; each key takes its sheet away again.
  const sheets = [
    [{ cssOrigin: 'user' }, '0xFFFF0000'],
    [{ cssOrigin: 'author' }, '0xFF0000FF'],
    [{ cssOrigin: 'foo' }, '0xFF0000FF'],
    [undefined, '0xFF0000FF'],
  ];
  for (const [options, colour] of sheets) {
    const key = await contents.mainFrame.runScriptInWindow(
      `require('vireo').pageFrame.insertCSS('#box { background: #00f }',
        ${JSON.stringify(options)})`);
    const image = await contents.capturePage();
    expect(`sheet ${JSON.stringify(options)}`, pixel(image, 50, 40), colour);
    await contents.mainFrame.runScriptInWindow(
      `require('vireo').pageFrame.removeInsertedCSS(${JSON.stringify(key)})`);
    expect(`sheet removed ${JSON.stringify(options)}`,
      pixel(await contents.capturePage(), 50, 40), '0xFFFF0000');
  }
  const body = await contents.mainFrame.runScriptInWindow(
    `require('vireo').pageFrame.insertCSS('html{background:#00f}')`);
  expect('body sheet', pixel(await contents.capturePage(), 400, 300),
    '0xFF0000FF');
  await contents.mainFrame.runScriptInWindow(
    `require('vireo').pageFrame.removeInsertedCSS(${JSON.stringify(body)})`);
  expect('body sheet removed', pixel(await contents.capturePage(), 400, 300),
    '0xFFFFFFFF');
  window.destroy();
}

async function isolatedPreload() {
  for (const sandbox of [false, true]) {
    const reported = new Promise((resolve) =>
      ipc.once('preload-report', (event, report) => resolve(report)));
    const window = new WebPageWindow({ show: false, webPreferences: {
      preload: path.join(__dirname, 'preload.js'), contextIsolation: true,
      sandbox } });
    await load(window.webContents, 'plain.html');
    expect(`preload sandbox=${sandbox}`, await reported, {
      number: 5, copy: [[1, 2], 'x', true], reach: 'undefined', top: true });
    window.destroy();
  }
}

// Script in an isolated world of the page and the page's frame tree.
const worldChecks = `(async () => {
  const frame = require('vireo').pageFrame;
  const run = (...args) => frame.executeJavaScriptInIsolatedWorld(...args);
  const message = (promise) => promise.then(() => 'resolved',
    (e) => e.message);
  const out = {};
  out.first = await run(1001, [{ code: 'window.inWorld = 3; 1 + 1' },
    { code: 'inWorld * 2' }]);
  out.kept = await run(1001, [{ code: 'inWorld' }]);
  out.mainSees = typeof window.inWorld;
  const copy = await run(1001, [{ code: '({ a: [1] })' }]);
  out.copy = [copy.a, Object.getPrototypeOf(copy) === Object.prototype];
  out.errors = [await message(run(1001, [{ url: 'x' }])),
    (await message(run(1001, []))).length,
    await message(run(1001, [{ code: 'throw new Error("w")',
      url: 'http://x.test/w.js' }]))];
  const calls = [];
  await run(1001, [{ code: '4' }], false, 'asynchronous',
    (result, error) => calls.push([result, error]));
  await run(1001, [{ code: '6' }], (result) => calls.push([result]));
  out.calls = calls;
  out.worldInfo = [() => frame.setIsolatedWorldInfo(1001, { csp: 'x' }),
    () => frame.setIsolatedWorldInfo(1001, { securityOrigin: 'http://a.test',
      csp: "script-src 'self'", name: 'World' })].map((call) => {
    try { call(); return 'ok'; } catch (e) { return e.message.length; }
  });
  // Both children loaded; a child without its document yet refuses.
  const loaded = (child) => child ? child.executeJavaScript(
    'document.readyState').then((state) => state === 'complete', () => false)
    : false;
  for (let i = 0; i < 400; ++i) {
    const child = frame.firstChild();
    const sibling = child && child.nextSibling();
    if (await loaded(child) && await loaded(sibling)) break;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const nameOf = (found) => found ? found.executeJavaScript('window.name')
    : null;
  const first = frame.firstChild();
  out.tree = [await nameOf(first), await nameOf(first.nextSibling()),
    first.nextSibling().nextSibling(), await nameOf(first.parent()) === '',
    frame.opener()];
  out.lookups = [await nameOf(frame.findFrameByName('right')),
    await nameOf(first.findFrameByName('right')),
    frame.findFrameByName('nobody'),
    await nameOf(frame.findFrameBySelector('#l')),
    frame.findFrameBySelector('#box'), frame.findFrameBySelector('!!'),
    await nameOf(frame.findFrameForObject(
      document.getElementById('r').contentWindow)),
    frame.findFrameForObject({}) !== frame];
  out.token = [frame.frameToken,
    await nameOf(frame.findFrameByToken(first.frameToken)),
    await nameOf(frame.findFrameByToken(first.frameToken.toLowerCase())),
    frame.findFrameByToken('x'), frame.findFrameByToken(frame.frameToken) !== frame];
  const usage = frame.getResourceUsage();
  out.usage = [Object.keys(usage), usage.cssStyleSheets.count > 0,
    usage.cssStyleSheets.size > 0, usage.images.count > 0,
    usage.images.liveSize > 0];
  frame.clearCache();
  out.cleared = frame.getResourceUsage().cssStyleSheets.count;
  let ranIn = null;
  frame.runFunctionInTheFrameOfAnObject(
    document.getElementById('l').contentWindow, () => { ranIn = 'called'; });
  out.ranIn = ranIn;
  return out;
})()`;

async function worldsAndTree() {
  const window = new WebPageWindow({ show: false, webPreferences: {
    nodeIntegration: true, contextIsolation: false, sandbox: false } });
  await load(window.webContents, 'frames.html');
  const out = await window.webContents.mainFrame.runScriptInWindow(
    worldChecks);
  expect('isolated world', [out.first, out.kept, out.mainSees, out.copy],
    [2, 3, 'undefined', [[1], true]]);
  expect('isolated world errors', out.errors,
    ['Invalid script', 100, 'Uncaught Error: w']);
  expect('isolated world callbacks', out.calls, [[4, null], [6]]);
  expect('world info', out.worldInfo, [60, 'ok']);
  expect('frame tree', out.tree, ['left', 'right', null, true, null]);
  expect('frame lookups', out.lookups,
    ['right', 'right', null, 'left', null, null, 'right', true]);
  expect('function in a frame', out.ranIn, 'called');
  expect('resource usage', [out.usage, out.cleared], [[['images', 'scripts',
    'cssStyleSheets', 'xslStyleSheets', 'fonts', 'other'], true, true, true,
  true], 0]);
  expect('frame tokens', out.token, [window.webContents.mainFrame.frameToken,
    'left', 'left', null, true]);
  window.destroy();
}

// A frame's object after its frame left this renderer (the child went
// to a data: document in a renderer of its own): every member that acts
// on the frame throws naming itself; those that do not still work.
const goneChecks = `(async () => {
  const frame = require('vireo').pageFrame;
  const child = frame.firstChild();
  document.getElementById('l').contentWindow.location.href =
    'data:text/html,<p>away';
  for (let i = 0; i < 200; i++) {
    try { child.getZoomLevel(); } catch { break; }
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const members = [['setName', 'n'], ['setZoomLevel', 1], ['getZoomLevel'],
    ['setZoomFactor', 1], ['getZoomFactor'], ['getWebPreference', 'x'],
    ['isWordMisspelled', 'teh'], ['getWordSuggestions', 'teh'],
    ['setVisualZoomLevelLimits', 1, 2], ['insertText', 'x'],
    ['insertCSS', 'p{}'], ['removeInsertedCSS', 'k'], ['getEvalAllowed'],
    ['executeJavaScript', '1'],
    ['executeJavaScriptInIsolatedWorld', 1000, [{ code: '1' }]],
    ['setIsolatedWorldInfo', 1000, {}],
    ['setSpellCheckProvider', 'en-US', { spellCheck() {} }],
    ['findFrameBySelector', 'iframe'], ['findFrameByName', 'right'],
    ['opener'], ['parent'], ['top'], ['firstChild'], ['nextSibling']];
  const thrown = {};
  for (const [name, ...args] of members) {
    try {
      const result = child[name](...args);
      if (result instanceof Promise) {
        thrown[name] = await result.then(() => 'resolved',
          (error) => 'rejected ' + error.message);
      } else {
        thrown[name] = 'returned';
      }
    } catch (error) {
      thrown[name] = error.message;
    }
  }
  const still = [];
  let ran = false;
  child.runFunctionInTheFrameOfAnObject(window, () => { ran = true; });
  still.push(ran);
  still.push(typeof child.getResourceUsage().images);
  child.clearCache();
  still.push(child.findFrameByToken(frame.frameToken) !== null);
  still.push(child.findFrameForObject(window) !== null);
  return { thrown, still };
})()`;

async function goneFrame() {
  const window = new WebPageWindow({ show: false, webPreferences: {
    nodeIntegration: true, contextIsolation: false, sandbox: false } });
  await load(window.webContents, 'frames.html');
  const out = await window.webContents.mainFrame.runScriptInWindow(
    goneChecks);
  const gone = (name) =>
    `The frame of this object has been removed: ${name} cannot be called.`;
  // Three members guard under another member's name.
  const guardedAs = { setZoomFactor: 'setZoomLevel',
    getZoomFactor: 'getZoomLevel', getEvalAllowed: 'isEvalAllowed' };
  const expected = {};
  for (const name of Object.keys(out.thrown)) {
    const message = gone(guardedAs[name] || name);
    expected[name] = name.startsWith('executeJavaScript') ?
      `rejected ${message}` : message;
  }
  expect('gone frame members', out.thrown, expected);
  expect('members that need no frame', out.still,
    [true, 'object', true, true]);
  window.destroy();
}

app.whenReady().then(async () => {
  for (const check of [nodePage, isolatedPreload, worldsAndTree,
    goneFrame]) {
    try {
      await check();
    } catch (e) {
      failures.push(`${check.name} threw: ${e.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
