// A page's IndexedDB through the real executable, run twice over one
// user-data directory (`main.js <userData> first|second`): the first run
// upgrades, writes and reads, the second reads what lasted. Another origin
// sees none of the databases, an in-memory partition keeps nothing across
// runs, a data: page gets a SecurityError. Each check prints
// "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const http = require('http');
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const [userData, phase] = process.argv.slice(2);
app.setPath('userData', userData);

const pageUrl = 'file://' + path.join(__dirname, 'page.html');
const memory = { partition: 'indexed-db-in-memory' };

async function open(url, webPreferences = {}) {
  const window = new WebPageWindow({ show: false, webPreferences });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return window;
}
const run = (window, code) =>
  window.webContents.mainFrame.runScriptInWindow(code);

// The page's database `shop`: items with a unique and a multi-entry index,
// notes with keys of every kind.
const createShop = `(async () => {
  const request = indexedDB.open('shop', 1);
  const events = [];
  request.onupgradeneeded = (event) => {
    events.push(['upgradeneeded', event.oldVersion, event.newVersion]);
    const db = request.result;
    const items = db.createObjectStore('items',
      { keyPath: 'id', autoIncrement: true });
    items.createIndex('by_name', 'name', { unique: true });
    items.createIndex('by_tag', 'tags', { multiEntry: true });
    db.createObjectStore('notes');
    db.createObjectStore('dropped').put('gone with its store', 1);
  };
  const db = await done(request);
  let tx = db.transaction(['items', 'notes'], 'readwrite');
  const items = tx.objectStore('items');
  const apple = { name: 'apple', tags: ['fruit', 'red'],
    picked: new Date(86400000), size: { grams: 150 } };
  items.add(apple);
  apple.name = 'changed after add';
  items.add({ name: 'pear', tags: ['fruit'] });
  items.put({ name: 'beet', tags: ['vegetable', 'red'], bytes: new Uint8Array([1, 2]) });
  items.add({ name: 'plum', tags: ['fruit'] });
  const notes = tx.objectStore('notes');
  const keys = [['b'], 'b', new Date(5), 10, -Infinity, 'a', [1, 'x'], 0,
    new Uint8Array([7]).buffer, -1.5];
  keys.forEach((key, i) => notes.put('note ' + i, key));
  events.push(await finished(tx));

  tx = db.transaction('items', 'readwrite');
  const duplicate = tx.objectStore('items').add({ name: 'pear' });
  duplicate.onerror = () => events.push(['error', duplicate.error.name,
    duplicate.error instanceof DOMException]);
  events.push(await finished(tx));

  tx = db.transaction('items', 'readwrite');
  tx.objectStore('items').put({ id: 1, name: 'aborted' });
  tx.abort();
  events.push(await finished(tx));

  // A cursor updates and deletes as it walks.
  tx = db.transaction('items', 'readwrite');
  const inactive = tx.objectStore('items');
  const walk = inactive.openCursor();
  walk.onsuccess = () => {
    const cursor = walk.result;
    if (!cursor) return;
    if (cursor.value.name === 'plum') cursor.delete();
    if (cursor.value.name === 'pear') {
      cursor.update({ ...cursor.value, ripe: true });
    }
    cursor.continue();
  };
  events.push(await finished(tx));
  try { inactive.get(1); } catch (error) { events.push(error.name); }
  db.close();
  return events;
})()`;

// What `shop` holds, read with indexes, cursors and ranges.
const readShop = `(async () => {
  const db = await done(indexedDB.open('shop'));
  const tx = db.transaction(['items', 'notes']);
  const items = tx.objectStore('items');
  const byTag = items.index('by_tag');
  const seen = { version: db.version, stores: [...db.objectStoreNames] };
  seen.names = (await done(items.getAll())).map((item) => item.name);
  seen.apple = await done(items.index('by_name').get('apple'));
  seen.apple.picked = seen.apple.picked instanceof Date &&
    seen.apple.picked.getTime();
  seen.pearKey = await done(items.index('by_name').getKey('pear'));
  seen.count = await done(items.count());
  seen.red = [];
  await new Promise((resolve) => {
    const request = byTag.openCursor(IDBKeyRange.only('red'), 'prev');
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return resolve();
      seen.red.push([cursor.key, cursor.primaryKey, cursor.value.name]);
      cursor.continue();
    };
  });
  seen.tags = await done(byTag.getAllKeys(IDBKeyRange.bound('f', 'r', false, true)));
  seen.keys = (await done(tx.objectStore('notes').getAllKeys())).map((key) =>
    key instanceof Date ? 'date ' + key.getTime()
      : key instanceof ArrayBuffer ? 'bytes ' + [...new Uint8Array(key)]
      : key === -Infinity ? '-Infinity' : key);
  seen.skipped = [];
  await new Promise((resolve) => {
    const request = tx.objectStore('notes').openKeyCursor(
      IDBKeyRange.lowerBound(-1.5, true));
    let first = true;
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return resolve();
      seen.skipped.push(typeof cursor.key === 'number' ? cursor.key : '...');
      if (first) { first = false; cursor.advance(2); } else resolve();
    };
  });
  seen.beetBytes = [...(await done(items.get(3))).bytes];
  seen.missing = (await done(items.get(99))) === undefined;
  await finished(tx);
  db.close();
  return seen;
})()`;

const shopAfterFirstRun = {
  version: 1, stores: ['dropped', 'items', 'notes'],
  names: ['apple', 'pear', 'beet'],
  apple: { id: 1, name: 'apple', tags: ['fruit', 'red'], picked: 86400000,
    size: { grams: 150 } },
  pearKey: 2, count: 3,
  red: [['red', 3, 'beet'], ['red', 1, 'apple']],
  tags: [1, 2],
  keys: ['-Infinity', -1.5, 0, 10, 'date 5', 'a', 'b', 'bytes 7', [1, 'x'], ['b']],
  skipped: [0, '...'],
  beetBytes: [1, 2], missing: true,
};

const firstRun = {
  async 'a database upgrades, writes with indexes and reads with cursors'() {
    const window = await open(pageUrl);
    await run(window, `(async () => {
      for (const { name } of await indexedDB.databases()) {
        await done(indexedDB.deleteDatabase(name));
      }
    })()`);
    assert.deepStrictEqual(await run(window, createShop), [
      ['upgradeneeded', 0, 1], 'complete',
      ['error', 'ConstraintError', true], 'abort ConstraintError',
      'abort null', 'complete', 'TransactionInactiveError',
    ]);
    assert.deepStrictEqual(await run(window, readShop), shopAfterFirstRun);
    window.destroy();
  },

  async 'errors are the standard DOMExceptions'() {
    const window = await open(pageUrl);
    assert.deepStrictEqual(await run(window, `(async () => {
      const names = [];
      const attempt = (action) => {
        try { action(); names.push('no error'); }
        catch (error) { names.push(error.name); }
      };
      const db = await done(indexedDB.open('shop'));
      const tx = db.transaction('items', 'readwrite');
      const items = tx.objectStore('items');
      attempt(() => items.get({}));
      attempt(() => items.put({ name: 'fn', run() {} }));
      attempt(() => db.transaction('nowhere'));
      attempt(() => db.transaction('items').objectStore('items').put({}));
      attempt(() => db.createObjectStore('late'));
      await finished(tx);
      const newer = await done(indexedDB.open('shop', 1));
      newer.close();
      db.close();
      attempt(() => indexedDB.open('shop', -1));
      return names;
    })()`), ['DataError', 'DataCloneError', 'NotFoundError', 'ReadOnlyError',
             'InvalidStateError', 'TypeError']);
    window.destroy();
  },

  async 'an upgrade tells the open connection and waits for it to close'() {
    const window = await open(pageUrl);
    assert.deepStrictEqual(await run(window, `(async () => {
      const events = [];
      const first = await done(indexedDB.open('versions', 1));
      first.onversionchange = (event) =>
        events.push(['versionchange', event.oldVersion, event.newVersion]);
      const request = indexedDB.open('versions', 2);
      request.onblocked = (event) => {
        events.push(['blocked', event.oldVersion, event.newVersion]);
        first.close();
      };
      request.onupgradeneeded = (event) => {
        events.push(['upgradeneeded', event.oldVersion, event.newVersion]);
        request.result.createObjectStore('kept');
        request.result.deleteObjectStore('kept');
      };
      const second = await done(request);
      events.push(second.version);
      second.close();
      const upgrade = indexedDB.open('shop', 2);
      upgrade.onupgradeneeded = () => upgrade.result.deleteObjectStore('dropped');
      (await done(upgrade)).close();
      events.push(await done(indexedDB.open('shop', 1)).catch((e) => e.name));
      await done(indexedDB.deleteDatabase('versions'));
      events.push((await indexedDB.databases()).map((db) => [db.name, db.version]));
      return events;
    })()`), [['versionchange', 1, 2], ['blocked', 1, 2],
             ['upgradeneeded', 1, 2], 2, 'VersionError', [['shop', 2]]]);
    window.destroy();
  },

  async 'another origin sees none of the databases'() {
    const server = http.createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!DOCTYPE html><title>other</title>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const foreign = await open(`http://127.0.0.1:${server.address().port}/`);
    assert.deepStrictEqual(await run(foreign, `(async () => {
      const before = await indexedDB.databases();
      const request = indexedDB.open('shop');
      let upgraded = null;
      request.onupgradeneeded = (event) => {
        upgraded = event.oldVersion;
        request.result.createObjectStore('foreign').put('theirs', 1);
      };
      (await new Promise((resolve) => {
        request.onsuccess = () => resolve(request.result);
      })).close();
      return [before, upgraded];
    })()`), [[], 0]);
    foreign.destroy();
    server.close();
    const own = await open(pageUrl);
    assert.deepStrictEqual(await run(own, `(async () => {
      const db = await done(indexedDB.open('shop'));
      const stores = [...db.objectStoreNames];
      db.close();
      return stores;
    })()`), ['items', 'notes']);
    own.destroy();
  },

  async 'an in-memory partition keeps its databases for the run'() {
    const writer = await open(pageUrl, memory);
    assert.deepStrictEqual(await run(writer, `(async () => {
      const request = indexedDB.open('volatile');
      request.onupgradeneeded = () =>
        request.result.createObjectStore('kept').put('for now', 'key');
      (await done(request)).close();
      return (await indexedDB.databases()).map((db) => db.name);
    })()`), ['volatile']);
    writer.destroy();
    const reader = await open(pageUrl, memory);
    assert.strictEqual(await run(reader, `(async () => {
      const db = await done(indexedDB.open('volatile'));
      const value = await done(db.transaction('kept').objectStore('kept').get('key'));
      db.close();
      return value;
    })()`), 'for now');
    reader.destroy();
  },

  async 'a data: page gets a SecurityError, a preload\'s world its own indexedDB'() {
    const data = await open('data:text/html,<title>opaque</title>');
    assert.strictEqual(await run(data, `(() => {
      try { indexedDB.open('x'); return 'no error'; }
      catch (error) { return error.name; }
    })()`), 'SecurityError');
    data.destroy();
    const seen = new Promise((resolve) =>
      ipc.once('preload-seen', (event, value) => resolve(value)));
    const window = await open(pageUrl, {
      preload: path.join(__dirname, 'preload.js'), contextIsolation: true });
    assert.strictEqual(await seen, 'object true');
    // The page's globals are the interfaces alone.
    assert.deepStrictEqual(await run(window, `[
      typeof indexedDB.open, typeof IDBKeyRange.bound,
      Object.keys(window).filter((name) => /IDB|indexed|vireo/i.test(name)),
      typeof vireoIndexedDB, typeof vireoIndexedDBNatives,
      String(indexedDB)]`), ['function', 'function', [], 'undefined',
                             'undefined', '[object IDBFactory]']);
    window.destroy();
  },

  async 'another window\'s upgrade and deletion reach this one\'s connections'() {
    const partition = { partition: 'indexed-db-versions' };
    const [a, b] = [await open(pageUrl, partition), await open(pageUrl, partition)];
    await run(a, `(async () => {
      window.seen = [];
      const polite = await done(indexedDB.open('shared', 1));
      polite.onversionchange = (event) => {
        seen.push(['polite', event.oldVersion, event.newVersion]);
        polite.close();
      };
      window.stubborn = await done(indexedDB.open('shared', 1));
      stubborn.onversionchange = (event) =>
        seen.push(['stubborn', event.oldVersion, event.newVersion]);
    })()`);
    const upgraded = run(b, `(async () => {
      window.events = [];
      const request = indexedDB.open('shared', 2);
      request.onblocked = (event) =>
        events.push(['blocked', event.oldVersion, event.newVersion]);
      request.onupgradeneeded = (event) =>
        events.push(['upgradeneeded', event.oldVersion, event.newVersion]);
      const db = await done(request);
      events.push(['success', db.version]);
      db.close();
      return events;
    })()`);
    // The stubborn connection closes once the other window was blocked.
    for (let i = 0; i < 500; i++) {
      if (await run(b, 'window.events ? window.events.length : 0')) break;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    await run(a, 'stubborn.close()');
    assert.deepStrictEqual(await upgraded,
      [['blocked', 1, 2], ['upgradeneeded', 1, 2], ['success', 2]]);
    assert.deepStrictEqual(await run(a, 'seen'),
      [['polite', 1, 2], ['stubborn', 1, 2]]);
    // A deletion asks the same; a connection that closes blocks nothing.
    await run(a, `(async () => {
      const db = await done(indexedDB.open('shared'));
      db.onversionchange = (event) => {
        seen.push(['deleting', event.oldVersion, event.newVersion]);
        db.close();
      };
    })()`);
    assert.deepStrictEqual(await run(b, `(async () => {
      const request = indexedDB.deleteDatabase('shared');
      const events = [];
      request.onblocked = () => events.push('blocked');
      await done(request);
      events.push('deleted');
      return events;
    })()`), ['deleted']);
    assert.deepStrictEqual((await run(a, 'seen')).slice(2),
      [['deleting', 2, null]]);
    a.destroy();
    b.destroy();
  },
};

const secondRun = {
  async 'the first run\'s database is read back and goes on'() {
    const window = await open(pageUrl);
    const expected = { ...shopAfterFirstRun, version: 2,
                       stores: ['items', 'notes'] };
    assert.deepStrictEqual(await run(window, readShop), expected);
    assert.deepStrictEqual(await run(window, `(async () => {
      const db = await done(indexedDB.open('shop'));
      const tx = db.transaction('items', 'readwrite');
      const id = await done(tx.objectStore('items').add({ name: 'fig' }));
      await finished(tx);
      db.close();
      return [id, (await indexedDB.databases()).map((db) => db.name)];
    })()`), [5, ['shop']]);
    window.destroy();
  },

  async 'the in-memory partition kept nothing'() {
    const window = await open(pageUrl, memory);
    assert.deepStrictEqual(await run(window,
        '(async () => (await indexedDB.databases()).length)()'), 0);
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
      console.log(`FAILED ${name}: ${error && error.stack || JSON.stringify(error)}`);
    }
  }
  console.log(`${Object.keys(checks).length - failed} passed`);
  process.exit(failed ? 1 : 0);
});
