// A session's compression dictionaries against this script's own loopback
// server: kept from a page's response, offered to the next matching one,
// a dcz body (made by the zstd command) decoded, listed and cleared. Run
// with host rules mapping a.test to 127.0.0.1 and the proxy variables
// cleared. Each failed check prints "FAILED <name>: <why>"; the app then
// exits 1.
const assert = require('assert');
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { app, net, session, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});

const dictionary = Buffer.from(
  'function shared() { return "the words both versions share"; }\n'.repeat(40));
const script = dictionary.toString() + 'shared(); // the new part\n';
const sha256 = (data) => crypto.createHash('sha256').update(data).digest();
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dictionaries-'));
fs.writeFileSync(path.join(folder, 'dict'), dictionary);
// A dcz body: the dictionary's hash in a skippable frame, then zstd's own
// output against the dictionary.
const dcz = (hash) => Buffer.concat([
  Buffer.from([0x5e, 0x2a, 0x4d, 0x18, 0x20, 0, 0, 0]), hash,
  execFileSync('zstd', ['-q', '-c', '-D', path.join(folder, 'dict')],
    { input: script })]);

const seen = {};
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  (seen[url.pathname] ||= []).push(req.headers);
  const offered = req.headers['available-dictionary'] ===
    `:${sha256(dictionary).toString('base64')}:`;
  switch (url.pathname) {
    case '/page':
      res.setHeader('Content-Type', 'text/html');
      return res.end('<html><body>page</body></html>');
    case '/dict':
      res.setHeader('Cache-Control', 'max-age=3600');
      res.setHeader('Use-As-Dictionary', 'match="/app/*", id="d1"');
      return res.end(dictionary);
    case '/app/main.js':
    case '/app/wrong.js':
    case '/app/gzip.js':
      res.setHeader('Content-Type', 'text/javascript');
      if (!offered) return res.end(script);
      if (url.pathname === '/app/gzip.js') {
        // Not what the request asked for.
        res.setHeader('Content-Encoding', 'gzip');
        return res.end(zlib.gzipSync(script));
      }
      res.setHeader('Content-Encoding', 'dcz');
      res.setHeader('Vary', 'Available-Dictionary');
      return res.end(dcz(url.pathname === '/app/main.js' ? sha256(dictionary)
        : sha256('another dictionary')));
    default:
      return res.end('plain');
  }
});

let base = '';
let window = null;
const ses = () => session.fromPartition('');
const key = () => ({ frameOrigin: base, topFrameSite: base });
const run = (code) => window.webContents.mainFrame.runScriptInWindow(code);
// A body that fails after its head errors the body's stream, so its text
// rejects.
const pageFetch = (urlPath) => run(`fetch(${JSON.stringify(urlPath)})
  .then((r) => r.text()).catch((e) => 'failed: ' + e.message)`);

const checks = {
  async 'isolation keys that do not read reject'() {
    const url = 'http://a.test/';
    const missing49 = 'Must provide frameOrigin and topFrameSite strings';
    const missing96 = missing49 + ' to clear the shared dictionary cache for a key';
    const invalid = 'Invalid URLs provided for frameOrigin or topFrameSite';
    for (const [options, info, clear] of [
      [undefined, missing49, missing96],
      [{ frameOrigin: url }, missing49, missing96],
      [{ frameOrigin: url, topFrameSite: 5 }, missing49, missing96],
      [{ frameOrigin: 'not a url', topFrameSite: url }, invalid, invalid],
    ]) {
      await assert.rejects(ses().getSharedDictionaryInfo(options),
        { message: info }, JSON.stringify(options));
      await assert.rejects(
        ses().clearSharedDictionaryCacheForIsolationKey(options),
        { message: clear }, JSON.stringify(options));
    }
    assert.deepStrictEqual(await ses().getSharedDictionaryInfo(key()), []);
    assert.deepStrictEqual(await ses().getSharedDictionaryUsageInfo(), []);
  },

  async 'a response the page may not read is not kept'() {
    const other = base.replace('a.test', '127.0.0.1');
    for (const mode of ['no-cors', 'cors']) {
      await run(`fetch(${JSON.stringify(other + '/dict')},
        { mode: ${JSON.stringify(mode)} }).then(() => 'ok', () => 'failed')`);
    }
    assert.ok(seen['/dict'].length >= 1, 'the server was asked');
    assert.deepStrictEqual(await ses().getSharedDictionaryUsageInfo(), []);
  },

  async 'a response kept as a dictionary is listed'() {
    assert.strictEqual(await pageFetch('/dict'), dictionary.toString());
    const site = base.replace(/:\d+$/, '');
    assert.deepStrictEqual(await ses().getSharedDictionaryUsageInfo(), [
      { frameOrigin: base, topFrameSite: site,
        totalSizeBytes: dictionary.length }]);
    const entries = await ses().getSharedDictionaryInfo(key());
    assert.strictEqual(entries.length, 1);
    const entry = entries[0];
    assert.deepStrictEqual(Object.keys(entry), ['match', 'matchDestinations',
      'id', 'dictionaryUrl', 'lastFetchTime', 'responseTime',
      'expirationDuration', 'lastUsedTime', 'size', 'hash']);
    assert.strictEqual(entry.match, '/app/*');
    assert.deepStrictEqual(entry.matchDestinations, []);
    assert.strictEqual(entry.id, 'd1');
    assert.strictEqual(entry.dictionaryUrl, `${base}/dict`);
    assert.strictEqual(entry.expirationDuration, 3600 * 1000);
    assert.strictEqual(entry.size, dictionary.length);
    assert.strictEqual(entry.hash, sha256(dictionary).toString('hex'));
    for (const time of ['lastFetchTime', 'responseTime', 'lastUsedTime']) {
      assert.ok(entry[time] instanceof Date, time);
      assert.ok(Math.abs(entry[time] - Date.now()) < 60000, time);
    }
    // Another frame origin has none.
    assert.deepStrictEqual(await ses().getSharedDictionaryInfo(
      { frameOrigin: 'http://b.test', topFrameSite: base }), []);
  },

  async 'a matching request offers it and its dcz body is decoded'() {
    assert.strictEqual(await pageFetch('/app/main.js'), script);
    const headers = seen['/app/main.js'].at(-1);
    assert.strictEqual(headers['available-dictionary'],
      `:${sha256(dictionary).toString('base64')}:`);
    assert.strictEqual(headers['dictionary-id'], '"d1"');
    assert.strictEqual(headers['accept-encoding'], 'dcz');
    // Outside the pattern, and from the main script's net module, none.
    await pageFetch('/other');
    assert.strictEqual(seen['/other'].at(-1)['available-dictionary'],
      undefined);
    await new Promise((resolve) => {
      const loader = net.createUrlLoader({ url: `${base}/app/main.js` });
      loader.on('data', (event, chunk, resume) => resume());
      loader.on('complete', resolve);
      loader.on('error', resolve);
    });
    assert.strictEqual(seen['/app/main.js'].at(-1)['available-dictionary'],
      undefined);
  },

  async 'a body against another dictionary, or in another coding, fails'() {
    assert.match(await pageFetch('/app/wrong.js'), /^failed: /);
    assert.match(await pageFetch('/app/gzip.js'), /^failed: /);
  },

  async 'the cache clearings drop dictionaries'() {
    // By origin through browsing data: another origin's keeps it.
    await ses().clearBrowsingData({ dataTypes: ['cache'],
      origins: ['http://elsewhere.test'] });
    assert.strictEqual((await ses().getSharedDictionaryUsageInfo()).length, 1);
    await ses().clearBrowsingData({ dataTypes: ['cache'], origins: [base] });
    assert.deepStrictEqual(await ses().getSharedDictionaryUsageInfo(), []);
    // By isolation key; then all.
    await pageFetch('/dict');
    await ses().clearSharedDictionaryCacheForIsolationKey(
      { frameOrigin: 'http://b.test', topFrameSite: base });
    assert.strictEqual((await ses().getSharedDictionaryUsageInfo()).length, 1);
    await ses().clearSharedDictionaryCacheForIsolationKey(key());
    assert.deepStrictEqual(await ses().getSharedDictionaryUsageInfo(), []);
    await pageFetch('/dict');
    assert.strictEqual(await ses().clearSharedDictionaryCache(), undefined);
    assert.deepStrictEqual(await ses().getSharedDictionaryUsageInfo(), []);
    // Gone: the next request offers nothing and gets the plain body.
    assert.strictEqual(await pageFetch('/app/main.js'), script);
    assert.strictEqual(seen['/app/main.js'].at(-1)['available-dictionary'],
      undefined);
  },
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://a.test:${server.address().port}`;
  window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${base}/page`, {});
  });
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  window.destroy();
  server.close();
  fs.rmSync(folder, { recursive: true, force: true });
  if (!failed) console.log('all checks passed');
  process.exit(failed ? 1 : 0);
});
