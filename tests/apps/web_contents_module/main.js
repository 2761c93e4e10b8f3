// The web-contents module and class from the main script: each check
// prints "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, webContents, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const { WebContents } = webContents;
require('v8').setFlagsFromString('--expose-gc');
const gc = require('vm').runInNewContext('gc');

// Before ready: no contents is made.
const early = errorOf(() => new WebContents({}));

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

function errorOf(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return null;
}

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(url, {});
  });
}

function stopped(contents) {
  return new Promise((resolve) => contents.once('did-stop-loading', resolve));
}

const checks = {
  'the class refuses to make a page before ready'() {
    assert.ok(early instanceof Error);
    assert.match(early.message, /before app is ready/);
  },

  'the module exports the class and four lookups'() {
    assert.deepStrictEqual(Object.keys(webContents).map((k) => k.length),
                           [11, 6, 9, 20, 17]);
    assert.strictEqual(WebContents.name, 'WebContents');
    assert.deepStrictEqual(webContents.getAllWebContents(), []);
    assert.strictEqual(webContents.fromId(1), undefined);
  },

  'a page of its own is made, found and forgotten'() {
    assert.ok(errorOf(() => new WebContents()) instanceof TypeError);
    assert.ok(errorOf(() => new WebContents(5)) instanceof TypeError);
    const contents = new WebContents({});
    assert.ok(contents instanceof WebContents);
    assert.strictEqual(contents.getType(), 'backgroundPage');
    assert.strictEqual(webContents.fromId(contents.id), contents);
    assert.deepStrictEqual(webContents.getAllWebContents(), [contents]);
    const id = contents.id;
    contents.destroy();
    assert.strictEqual(webContents.fromId(id), undefined);
    assert.deepStrictEqual(webContents.getAllWebContents(), []);
    assert.strictEqual(contents.isDestroyed(), true);
    assert.ok(errorOf(() => contents.getURL()) instanceof TypeError);
  },

  'a window page is one of the class'() {
    const window = new WebPageWindow();
    const contents = window.webContents;
    assert.ok(contents instanceof WebContents);
    assert.strictEqual(contents.getType(), 'window');
    assert.ok(webContents.getAllWebContents().includes(contents));
    assert.strictEqual(webContents.fromFrame(contents.mainFrame), contents);
    assert.ok(errorOf(() => webContents.fromFrame({})) instanceof TypeError);
    window.destroy();
  },

  async 'a page of its own stays until destroyed, unreferenced or not'() {
    const id = (() => new WebContents({}).id)();
    for (let i = 0; i < 2; i++) {
      gc();
      await nextTask();
    }
    const contents = webContents.fromId(id);
    assert.ok(contents instanceof WebContents);
    contents.destroy();
  },

  async 'a page reads as destroyed once it or its window is destroyed'() {
    const contents = new WebContents({});
    contents.destroy();
    await nextTask();
    assert.strictEqual(contents.isDestroyed(), true);
    assert.throws(() => contents.getURL(), TypeError);
    const window = new WebPageWindow();
    const page = window.webContents;
    window.destroy();
    for (let i = 0; i < 5 && !page.isDestroyed(); i++) {
      await nextTask();
    }
    assert.strictEqual(page.isDestroyed(), true);
  },

  async 'a page of its own takes the kind its preferences name'() {
    const kinds = [
      [{}, 'backgroundPage'],
      [{ type: 'window' }, 'window'],
      [{ type: 'browserView' }, 'browserView'],
      [{ type: 'offscreen' }, 'backgroundPage'],
      [{ type: 'webview' }, 'window'],
    ];
    for (const [webPreferences, kind] of kinds) {
      const contents = new WebContents({ webPreferences });
      assert.strictEqual(contents.getType(), kind, JSON.stringify(webPreferences));
      contents.destroy();
    }
    const host = new WebContents({});
    const guest = new WebContents({ webPreferences: { type: 'webview', embedder: host } });
    assert.strictEqual(guest.getType(), 'webview');
    assert.strictEqual(guest.hostWebContents, host);
    guest.destroy();
    host.destroy();
    // Whatever its kind, no window keeps it: it stays on its own.
    const id = (() => new WebContents({ webPreferences: { type: 'window' } }).id)();
    for (let i = 0; i < 2; i++) {
      gc();
      await nextTask();
    }
    assert.ok(webContents.fromId(id) instanceof WebContents);
    webContents.fromId(id).destroy();
  },

  'the page tells its own preload script'() {
    const preload = path.join(__dirname, 'missing-preload.js');
    const contents = new WebContents({ webPreferences: { preload } });
    assert.deepStrictEqual(contents._getPreloadScript(),
                           { id: '', type: 'frame', filePath: preload,
                             allowRelativePath: false });
    contents.destroy();
    for (const webPreferences of [{}, { preload: 'relative.js' }]) {
      const plain = new WebContents({ webPreferences });
      assert.strictEqual(plain._getPreloadScript(), null);
      plain.destroy();
    }
  },

  async 'the renderer of a page reports its memory'() {
    const window = new WebPageWindow();
    await load(window.webContents, 'data:text/html,<p>page</p>');
    const info = await window.webContents.getRendererMemoryInfo();
    assert.deepStrictEqual(Object.keys(info), ['residentSet', 'private', 'shared']);
    assert.ok(info.residentSet > 0 && info.private > 0, JSON.stringify(info));
    assert.ok(info.residentSet >= info.private, JSON.stringify(info));
    window.destroy();
    const unloaded = new WebContents({});
    await assert.rejects(unloaded.getRendererMemoryInfo(),
                         { message: 'No page to report memory for' });
    unloaded.destroy();
  },

  async 'zoom levels and factors'() {
    // A level needs a page with a URL: before one nothing is set.
    const contents = new WebContents({});
    contents.setZoomLevel(1);
    assert.strictEqual(contents.getZoomLevel(), 0);
    await load(contents, 'data:text/html,<p>zoom</p>');
    contents.setZoomFactor(1.44);
    assert.ok(Math.abs(contents.getZoomLevel() - 2) < 1e-9);
    contents.setZoomLevel(-1);
    assert.ok(Math.abs(contents.getZoomFactor() - 1 / 1.2) < 1e-9);
    for (const factor of [0.2, NaN, Infinity]) {
      const error = errorOf(() => contents.setZoomFactor(factor));
      assert.ok(error instanceof Error, String(factor));
      assert.strictEqual(error.message.length, 46);
    }
    assert.strictEqual(contents.getZoomLevel(), -1);
    contents.destroy();
  },

  async 'close takes anything but options as none'() {
    const contents = new WebContents({});
    const id = contents.id;
    let closed = 0;
    contents.on('close', () => closed++);
    contents.close(5);
    for (let i = 0; i < 5 && webContents.fromId(id); i++) {
      await nextTask();
    }
    assert.strictEqual(closed, 1);
    assert.strictEqual(webContents.fromId(id), undefined);
  },

  async 'the renderer of a page writes a heap snapshot'() {
    const window = new WebPageWindow();
    await load(window.webContents, 'data:text/html,<p>page</p>');
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'snapshot-'));
    const file = path.join(folder, 'page.heapsnapshot');
    await window.webContents.takeHeapSnapshot(file);
    assert.ok(JSON.parse(fs.readFileSync(file, 'utf8')).snapshot);
    const missing = path.join(folder, 'no', 'x');
    await assert.rejects(window.webContents.takeHeapSnapshot(missing), {
      message: 'Failed to take heap snapshot with invalid file path ' + missing,
    });
    const gone = new Promise((resolve) =>
      window.webContents.once('render-process-gone', resolve));
    window.webContents.forcefullyCrashRenderer();
    await gone;
    await assert.rejects(window.webContents.takeHeapSnapshot(file), {
      message: "Cannot take a heap snapshot: the page's renderer has gone.",
    });
    fs.rmSync(folder, { recursive: true });
    window.destroy();
  },

  async 'a page knows its window and its last preferences'() {
    const window = new WebPageWindow({ show: false,
                                       webPreferences: { sandbox: false } });
    const contents = window.webContents;
    assert.strictEqual(contents.getOwnerWebPageWindow(), window);
    const preferences = contents.getLastWebPreferences();
    assert.strictEqual(preferences.sandbox, false);
    assert.strictEqual(preferences.contextIsolation, true);
    const alone = new WebContents({});
    assert.strictEqual(alone.getOwnerWebPageWindow(), null);
    contents.setImageAnimationPolicy('noAnimation');
    contents.setImageAnimationPolicy('sometimes');
    assert.throws(() => contents.setImageAnimationPolicy(5), TypeError);
    alone.destroy();
    window.destroy();
  },

  async 'the history follows the pages'() {
    const contents = new WebContents({});
    assert.deepStrictEqual(contents.listEntries(), []);
    assert.strictEqual(contents.getHistorySize(), 1);
    for (const page of ['a', 'b', 'c']) {
      await load(contents, `data:text/html,${page}`);
    }
    assert.deepStrictEqual(contents.listEntries().map((e) => e.url),
                           ['a', 'b', 'c'].map((p) => `data:text/html,${p}`));
    assert.strictEqual(contents.canNavBack(), true);
    contents.navBack();
    await stopped(contents);
    assert.strictEqual(contents.getURL(), 'data:text/html,b');
    assert.strictEqual(contents.getCurrentIndex(), 1);
    contents.reload();
    await stopped(contents);
    assert.strictEqual(contents.getHistorySize(), 3);
    const refused = errorOf(() => contents.restoreNavStack(0, [
      { url: 'data:text/html,x', title: 'X' }]));
    assert.ok(refused instanceof Error);
    assert.strictEqual(refused.message.length, 73);
    contents.destroy();
  },

  async 'a restored history loads its current entry'() {
    const contents = new WebContents({});
    contents.restoreNavStack(1, [
      { url: 'data:text/html,a', title: 'A' },
      { url: 'data:text/html,b', title: 'B', pageState: 'AHN0YXRl' },
      { url: 'data:text/html,c', title: 'C' },
    ]);
    await stopped(contents);
    assert.strictEqual(contents.getURL(), 'data:text/html,b');
    assert.strictEqual(contents.getNavigationEntryForIndex(1).pageState,
                       'AHN0YXRl');
    contents.navForward();
    await stopped(contents);
    assert.strictEqual(contents.getURL(), 'data:text/html,c');
    contents.destroy();
  },
};

app.whenReady().then(async () => {
  let failed = 0;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed++;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
    await nextTask();
  }
  console.log(`${Object.keys(checks).length - failed} passed`);
  process.exit(failed ? 1 : 0);
});
