// A page's Web Storage through the real executable, run twice over one
// user-data directory (`main.js <userData> first|second`): the first run
// writes, the second reads what lasted. Between windows of one origin go
// storage events; another origin sees nothing; each window has its own
// sessionStorage; a value over the quota throws QuotaExceededError and a
// data: page a SecurityError. Each check prints "FAILED <name>: <why>"
// when it does not hold; the app then exits 1.
const assert = require('assert');
const http = require('http');
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const [userData, phase] = process.argv.slice(2);
app.setPath('userData', userData);

const pageUrl = 'file://' + path.join(__dirname, 'page.html');

function load(window, url) {
  return new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
}
async function open(url, webPreferences = {}) {
  const window = new WebPageWindow({ webPreferences });
  await load(window, url);
  return window;
}
// The next message on `channel` from the preload.
const fromPreload = (channel) =>
  new Promise((resolve) => ipc.once(channel, (event, value) => resolve(value)));
const run = (window, code) =>
  window.webContents.mainFrame.runScriptInWindow(code);
// What a script threw, by name and code; 'no error' when it did not.
const thrown = (window, code) => run(window, `(() => {
  try { ${code}; return 'no error'; }
  catch (error) {
    return [error.name, error.code,
            typeof DOMException !== 'function' ||
                error instanceof DOMException];
  }
})()`);
// Keeps the storage events the window's main world hears.
const listen = (window) => run(window, `(() => {
  window.heard = [];
  window.nextEvent = () => new Promise((resolve) => { window.wake = resolve; });
  window.onstorage = (event) => {
    window.heard.push({ key: event.key, oldValue: event.oldValue,
      newValue: event.newValue, url: event.url,
      area: event.storageArea === localStorage ? 'local'
          : event.storageArea === sessionStorage ? 'session' : 'other' });
    if (window.wake) window.wake();
  };
})()`);
const heard = (window) => run(window, `(async () => {
  while (window.heard.length === 0) await window.nextEvent();
  return window.heard.splice(0);
})()`);

const firstRun = {
  async 'a value written in the first run'() {
    const window = await open(pageUrl);
    await run(window, "localStorage.clear(); sessionStorage.setItem('s', '1')");
    assert.strictEqual(await run(window,
        "localStorage.setItem('lasting', 'from the first run'); " +
        "localStorage.getItem('lasting')"), 'from the first run');
    window.destroy();
  },

  async 'items are properties of the storage object'() {
    const window = await open(pageUrl);
    const seen = await run(window, `(() => {
      localStorage.named = 7;
      localStorage[3] = 'three';
      localStorage.setItem('getItem', 'shadowed?');
      const seen = {
        named: localStorage.getItem('named'),
        index: localStorage['3'],
        keys: Object.keys(localStorage).sort(),
        method: typeof localStorage.getItem,
        has: 'named' in localStorage,
        length: localStorage.length,
        tag: Object.prototype.toString.call(localStorage),
        sameObject: localStorage === window.localStorage,
      };
      delete localStorage.named;
      localStorage.removeItem('getItem');
      localStorage.removeItem('3');
      seen.afterDelete = localStorage.getItem('named');
      seen.keysAfter = Object.keys(localStorage);
      return seen;
    })()`);
    assert.deepStrictEqual(seen, {
      named: '7', index: 'three', keys: ['3', 'getItem', 'lasting', 'named'],
      method: 'function', has: true, length: 4, tag: '[object Storage]',
      sameObject: true, afterDelete: null, keysAfter: ['lasting'],
    });
    assert.strictEqual((await thrown(window, 'new Storage()'))[0],
                       'TypeError');
    window.destroy();
  },

  async 'other windows of the origin hear a change, the writer does not'() {
    const writer = await open(pageUrl);
    const other = await open(pageUrl);
    await listen(writer);
    await listen(other);
    await run(writer, "localStorage.setItem('shared', 'one')");
    assert.deepStrictEqual(await heard(other), [{
      key: 'shared', oldValue: null, newValue: 'one', url: pageUrl,
      area: 'local' }]);
    assert.strictEqual(await run(other, "localStorage.getItem('shared')"),
                       'one');
    // The writer's first event is the other window's answer, not its own.
    await run(other, "localStorage.removeItem('shared')");
    assert.deepStrictEqual(await heard(writer), [{
      key: 'shared', oldValue: 'one', newValue: null, url: pageUrl,
      area: 'local' }]);
    assert.strictEqual(await run(writer, "localStorage.getItem('shared')"),
                       null);
    writer.destroy();
    other.destroy();
  },

  async 'another origin sees nothing of the first'() {
    const server = http.createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!DOCTYPE html><title>other</title>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const origin = `http://127.0.0.1:${server.address().port}`;
    const own = await open(pageUrl);
    const foreign = await open(origin + '/');
    await listen(own);
    assert.deepStrictEqual(await run(foreign,
        "[localStorage.length, localStorage.getItem('lasting'), origin]"),
        [0, null, origin]);
    await run(foreign, "localStorage.setItem('lasting', 'foreign')");
    // Heard only after the foreign write, were it told: the own window's
    // next event is its origin's.
    const writer = await open(pageUrl);
    await run(writer, "localStorage.setItem('mark', 'own')");
    assert.deepStrictEqual((await heard(own)).map((event) => event.key),
                           ['mark']);
    assert.strictEqual(await run(own, "localStorage.getItem('lasting')"),
                       'from the first run');
    await run(writer, "localStorage.removeItem('mark')");
    for (const window of [own, foreign, writer]) window.destroy();
    server.close();
  },

  async 'each window keeps its own sessionStorage'() {
    const first = await open(pageUrl);
    const second = await open(pageUrl);
    await run(first, "sessionStorage.setItem('who', 'first')");
    assert.strictEqual(await run(second, "sessionStorage.getItem('who')"),
                       null);
    await run(second, "sessionStorage.setItem('who', 'second')");
    // A new document of the same window keeps the window's session.
    await load(first, pageUrl);
    assert.strictEqual(await run(first, "sessionStorage.getItem('who')"),
                       'first');
    first.destroy();
    second.destroy();
  },

  async 'a preload\'s world has its own storage objects over the same items'() {
    const seen = fromPreload('preload-seen');
    const window = await open(pageUrl, {
      preload: path.join(__dirname, 'preload.js'), contextIsolation: true });
    assert.deepStrictEqual(await seen, { own: true,
                                         lasting: 'from the first run' });
    // The page's changes to its own prototype stay in its world.
    assert.strictEqual(await run(window,
        "Storage.prototype.getItem = () => 'changed'; " +
        "localStorage.getItem('lasting')"), 'changed');
    const read = fromPreload('preload-read');
    window.webContents.send('preload-read', 'lasting');
    assert.strictEqual(await read, 'from the first run');
    // Another window's change reaches the preload's world too.
    const heard = fromPreload('preload-heard');
    const other = await open(pageUrl);
    await run(other, "localStorage.setItem('toPreload', 'hello')");
    assert.deepStrictEqual(await heard,
                           { key: 'toPreload', newValue: 'hello', own: true });
    await run(other, "localStorage.removeItem('toPreload')");
    window.destroy();
    other.destroy();
  },

  async 'a value over the quota throws QuotaExceededError'() {
    const window = await open(pageUrl);
    assert.deepStrictEqual(await thrown(window,
        "localStorage.setItem('big', 'x'.repeat(10 * 1024 * 1024))"),
        ['QuotaExceededError', 22, true]);
    assert.deepStrictEqual(await thrown(window,
        "localStorage.big = 'y'.repeat(6 * 1024 * 1024)"),
        ['QuotaExceededError', 22, true]);
    assert.deepStrictEqual(await run(window,
        "[localStorage.getItem('big'), localStorage.getItem('lasting')]"),
        [null, 'from the first run']);
    window.destroy();
  },

  async 'a data: page gets a SecurityError'() {
    const window = await open('data:text/html,<title>opaque</title>');
    for (const name of ['localStorage', 'sessionStorage']) {
      assert.deepStrictEqual(await thrown(window, name),
                             ['SecurityError', 18, true], name);
    }
    window.destroy();
  },
};

const secondRun = {
  async 'the first run\'s value is read back, its sessions are gone'() {
    const window = await open(pageUrl);
    assert.deepStrictEqual(await run(window,
        "[localStorage.getItem('lasting'), localStorage.length, " +
        "sessionStorage.getItem('s')]"), ['from the first run', 1, null]);
    window.destroy();
  },
};

app.whenReady().then(async () => {
  const checks = phase === 'second' ? secondRun : firstRun;
  let failed = 0;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed++;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  console.log(`${Object.keys(checks).length - failed} passed`);
  process.exit(failed ? 1 : 0);
});
