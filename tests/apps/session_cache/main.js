// A session's HTTP cache against this script's own loopback server. Run
// with host rules mapping a.test to 127.0.0.1 and the proxy variables
// cleared. Each failed check prints "FAILED <name>: <why>"; the app then
// exits 1.
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, net, session, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});

// Requests the server saw, by path.
const seen = {};
let base = '';
let version = 1;
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  (seen[url.pathname] ||= []).push(req.headers);
  switch (url.pathname) {
    case '/fresh':
      res.setHeader('Cache-Control', 'max-age=600');
      res.setHeader('Set-Cookie', 'seen=1');
      return res.end(`fresh ${seen[url.pathname].length}`);
    case '/etag': {
      res.setHeader('Cache-Control', 'no-cache');
      res.setHeader('ETag', `"v${version}"`);
      if (req.headers['if-none-match'] === `"v${version}"`) {
        res.statusCode = 304;
        return res.end();
      }
      return res.end(`etag body v${version}`);
    }
    case '/vary':
      res.setHeader('Cache-Control', 'max-age=600');
      res.setHeader('Vary', 'Accept-Language');
      return res.end(`in ${req.headers['accept-language']}`);
    case '/nostore':
      res.setHeader('Cache-Control', 'no-store');
      return res.end('never kept');
    case '/big':
      res.setHeader('Cache-Control', 'max-age=600');
      return res.end(Buffer.alloc(256 * 1024, 'b'));
    case '/counted.js':
      res.setHeader('Content-Type', 'text/javascript');
      res.setHeader('Cache-Control', 'max-age=600');
      return res.end('document.title = "ran";');
    case '/page':
      res.setHeader('Content-Type', 'text/html');
      return res.end('<html><head><script src="/counted.js"></script></head>' +
        '<body>page</body></html>');
    default:
      return res.end('plain');
  }
});

// One load of the session; resolves with the body or the error.
function load(ses, urlPath, options = {}) {
  return new Promise((resolve) => {
    let body = '';
    const loader = net.createUrlLoader({ url: base + urlPath, session: ses,
      ...options });
    loader.on('data', (event, chunk, resume) => {
      body += Buffer.from(chunk).toString();
      resume();
    });
    loader.on('complete', () => resolve({ body }));
    loader.on('error', (event, error) => resolve({ error }));
  });
}

const hits = (urlPath) => (seen[urlPath] || []).length;
const controls = process._linkedBinding('app_testing');
const journal = (prefix) => controls.journalEntries(prefix);

const checks = {
  async 'a fresh response is answered from the cache until it is cleared'() {
    const ses = session.fromPartition('persist:cached');
    assert.strictEqual(await ses.getCacheSize(), 0);
    const before = journal('network.cache-hit(').length;
    assert.deepStrictEqual(await load(ses, '/fresh'), { body: 'fresh 1' });
    assert.deepStrictEqual(await load(ses, '/fresh#part'), { body: 'fresh 1' });
    assert.strictEqual(hits('/fresh'), 1);
    assert.deepStrictEqual(journal('network.cache-hit(').slice(before),
      [`network.cache-hit(${base}/fresh)`]);
    const size = await ses.getCacheSize();
    assert.ok(size > 'fresh 1'.length, `size ${size}`);
    // Kept on disk under the session's directory, the cookie left out.
    const folder = path.join(ses.getStoragePath(), 'Cache');
    assert.ok(fs.existsSync(path.join(folder, 'index')));
    assert.ok(!fs.readFileSync(path.join(folder, 'index')).includes('seen=1'));
    // Another session has its own cache.
    assert.deepStrictEqual(await load(session.fromPartition('other'), '/fresh'),
      { body: 'fresh 2' });
    assert.strictEqual(await ses.clearCache(), undefined);
    assert.strictEqual(await ses.getCacheSize(), 0);
    assert.deepStrictEqual(await load(ses, '/fresh'), { body: 'fresh 3' });
  },

  async 'the cache modes say what the cache may do'() {
    const ses = session.fromPartition('modes');
    // [mode, path, body or error, whether the server was asked]
    const table = [
      ['only-if-cached', '/fresh', { error: 'net::ERR_CACHE_MISS' }, false],
      ['default', '/fresh', null, true],
      ['default', '/fresh', null, false],
      ['force-cache', '/fresh', null, false],
      ['only-if-cached', '/fresh', null, false],
      ['no-cache', '/fresh', null, true],
      ['reload', '/fresh', null, true],
      ['no-store', '/fresh', null, true],
      ['default', '/nostore', { body: 'never kept' }, true],
      ['only-if-cached', '/nostore', { error: 'net::ERR_CACHE_MISS' }, false],
      ['default', '/big', null, true],
      ['default', '/big', null, false],
    ];
    for (const [mode, urlPath, expected, asked] of table) {
      const before = hits(urlPath);
      const got = await load(ses, urlPath, { cache: mode });
      const label = `${mode} ${urlPath}`;
      if (expected) assert.deepStrictEqual(got, expected, label);
      else assert.ok(got.body && !got.error, label);
      assert.strictEqual(hits(urlPath) - before, asked ? 1 : 0, label);
    }
    // A response the session keeps in memory leaves no folder.
    assert.strictEqual(ses.getStoragePath(), null);
    assert.ok(await ses.getCacheSize() > 256 * 1024);
  },

  async 'a stored response is validated with its ETag'() {
    const ses = session.fromPartition('validated');
    version = 1;
    assert.deepStrictEqual(await load(ses, '/etag'), { body: 'etag body v1' });
    const validated = journal('network.cache-validated(').length;
    assert.deepStrictEqual(await load(ses, '/etag'), { body: 'etag body v1' });
    assert.strictEqual(seen['/etag'].at(-1)['if-none-match'], '"v1"');
    assert.strictEqual(journal('network.cache-validated(').length,
      validated + 1);
    version = 2;
    assert.deepStrictEqual(await load(ses, '/etag'), { body: 'etag body v2' });
    assert.deepStrictEqual(await load(ses, '/etag'), { body: 'etag body v2' });
    assert.strictEqual(seen['/etag'].at(-1)['if-none-match'], '"v2"');
  },

  async 'a response that varies is kept per value'() {
    const ses = session.fromPartition('varied');
    const french = { extraHeaders: { 'Accept-Language': 'fr' } };
    const german = { extraHeaders: { 'Accept-Language': 'de' } };
    assert.deepStrictEqual(await load(ses, '/vary', french), { body: 'in fr' });
    assert.deepStrictEqual(await load(ses, '/vary', german), { body: 'in de' });
    assert.deepStrictEqual(await load(ses, '/vary', german), { body: 'in de' });
    assert.strictEqual(hits('/vary'), 2);
    // A range is the server's to answer.
    const before = hits('/fresh');
    await load(ses, '/fresh', { extraHeaders: { Range: 'bytes=0-1' } });
    await load(ses, '/fresh', { extraHeaders: { Range: 'bytes=0-1' } });
    assert.strictEqual(hits('/fresh') - before, 2);
  },

  async 'browsing data is cleared by type and origin'() {
    const ses = session.fromPartition('browsing');
    const removals = () => journal('content.RemoveBrowsingData(').length;
    const names = async () =>
      (await ses.cookies.get({})).map((c) => c.domain).sort();
    for (const host of ['a.example.test', 'b.example.test', 'example2.test']) {
      await ses.cookies.set({ url: `http://${host}/`, name: 'n', value: 'v',
        domain: host });
    }
    // Cookies go by registrable domain, the rest by origin: two removals,
    // one answer.
    let before = removals();
    assert.strictEqual(
      await ses.clearBrowsingData({ origins: ['http://a.example.test'] }),
      undefined);
    assert.strictEqual(removals() - before, 2);
    assert.deepStrictEqual(await names(), ['.example2.test']);

    // The cache through the remover: another origin's clearing keeps it.
    await load(ses, '/fresh');
    assert.ok(await ses.getCacheSize() > 0);
    await ses.clearBrowsingData({ dataTypes: ['cache'],
      origins: ['http://elsewhere.test'] });
    assert.ok(await ses.getCacheSize() > 0);
    await ses.clearBrowsingData({ dataTypes: ['cache'],
      excludeOrigins: ['http://elsewhere.test'] });
    assert.strictEqual(await ses.getCacheSize(), 0);

    // Nothing to clear starts nothing; no options clear every type.
    before = removals();
    await ses.clearBrowsingData({ dataTypes: [], avoidClosingConnections: false });
    assert.strictEqual(removals(), before);
    await ses.clearBrowsingData();
    assert.deepStrictEqual(await names(), []);
    assert.match(journal('content.RemoveBrowsingData(').at(-1),
      /^content\.RemoveBrowsingData\(18446744073709547519, 3, preserve /);

    assert.throws(() => ses.clearBrowsingData({ origins: [],
      excludeOrigins: [] }),
    { message: "Cannot provide both 'origins' and 'excludeOrigins'" });
    assert.throws(() => ses.clearBrowsingData({ origins: ['data:,x'] }),
      { message: "Invalid origin: 'data:,x'" });

    // A type the remover fails rejects with its name.
    const controls = process._linkedBinding('session_test');
    controls.failBrowsingDataTypes(512 | 128);
    try {
      await assert.rejects(ses.clearBrowsingData({
        dataTypes: ['cache', 'localStorage', 'cookies'] }),
      (error) => {
        assert.deepStrictEqual(error.failedDataTypes, ['cache', 'cookies']);
        return true;
      });
    } finally {
      controls.failBrowsingDataTypes(0);
    }
  },

  async "clearing every origin's local storage and databases empties them"() {
    const window = new WebPageWindow({ show: false,
      webPreferences: { partition: 'stores' } });
    const ses = session.fromPartition('stores');
    const run = (code) => window.webContents.mainFrame.runScriptInWindow(code);
    const open = () => new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(`${base}/plain`, {});
    });
    // Whether the database was there already.
    const database = `new Promise((resolve) => {
      let made = false;
      const request = indexedDB.open('db', 1);
      request.onupgradeneeded = () => {
        made = true;
        request.result.createObjectStore('s');
      };
      request.onsuccess = () => {
        request.result.close();
        resolve(made ? 'new' : 'kept');
      };
      request.onerror = () => resolve('error');
    })`;
    await open();
    await run("localStorage.setItem('k', 'v')");
    assert.strictEqual(await run(database), 'new');
    assert.strictEqual(await run(database), 'kept');
    assert.strictEqual(await ses.clearStorageData({
      storages: ['localstorage'] }), undefined);
    await open();
    assert.strictEqual(await run("localStorage.getItem('k')"), null);
    await run("localStorage.setItem('k', 'v')");
    assert.strictEqual(await run(database), 'kept');
    await ses.clearBrowsingData({ dataTypes: ['localStorage', 'indexedDB'] });
    await open();
    assert.strictEqual(await run("localStorage.getItem('k')"), null);
    assert.strictEqual(await run(database), 'new');
    window.destroy();
  },

  async "a page's cacheable script is fetched once in two loads"() {
    const window = new WebPageWindow({ show: false,
      webPreferences: { partition: 'pages' } });
    for (let i = 0; i < 2; i++) {
      await new Promise((resolve) => {
        window.webContents.once('did-finish-load', resolve);
        window.webContents.loadPage(`${base}/page`, {});
      });
    }
    assert.strictEqual(hits('/page'), 2);
    assert.strictEqual(hits('/counted.js'), 1);
    window.destroy();
  },
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://a.test:${server.address().port}`;
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  server.close();
  if (!failed) console.log('all checks passed');
  process.exit(failed ? 1 : 0);
});
