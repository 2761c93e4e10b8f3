// The code caches a session keeps of its pages' scripts, from file pages
// and from this script's own loopback server. Run with host rules mapping
// a.test to 127.0.0.1 and the proxy variables cleared. Each failed check
// prints "FAILED <name>: <why>"; the app then exits 1.
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, session, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});

// A script big enough to keep a code cache of; it names the page it ran in.
const script = 'document.title = "ran";\n' + Array.from({ length: 60 },
  (_, i) => `function helper${i}(a, b) { return a * ${i} + b; }`).join('\n') +
  '\nhelper1(2, 3);\n';
const page = '<html><head><script src="big.js"></script></head>' +
  '<body>page</body></html>';

const server = http.createServer((req, res) => {
  if (req.url === '/big.js') {
    res.setHeader('Content-Type', 'text/javascript');
    return res.end(script);
  }
  res.setHeader('Content-Type', 'text/html');
  res.end(page);
});

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'code-cache-'));
fs.writeFileSync(path.join(folder, 'index.html'), page);
fs.writeFileSync(path.join(folder, 'big.js'), script);
fs.writeFileSync(path.join(folder, 'module.html'),
  '<html><head><script type="module" src="module.js"></script></head>' +
  '<body>page</body></html>');
fs.writeFileSync(path.join(folder, 'module.js'), script);
const filePage = pathToFileURL(path.join(folder, 'index.html')).href;
const fileScript = pathToFileURL(path.join(folder, 'big.js')).href;
const modulePage = pathToFileURL(path.join(folder, 'module.html')).href;
const moduleScript = pathToFileURL(path.join(folder, 'module.js')).href;

const controls = process._linkedBinding('app_testing');
const count = (kind, url) =>
  controls.journalEntries(`content.code-cache-${kind}(${url})`).length;

// Loads `url` in a new window of `partition`; resolves with the title once
// the browser has heard of each script's cache (kept, or read).
async function load(partition, url, scriptUrls) {
  const before = scriptUrls.map(
    (scriptUrl) => count('store', scriptUrl) + count('hit', scriptUrl));
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  const title = await window.webContents.mainFrame.runScriptInWindow(
    'document.title');
  window.destroy();
  const waiting = () => scriptUrls.some((scriptUrl, i) =>
    count('store', scriptUrl) + count('hit', scriptUrl) === before[i]);
  for (let i = 0; i < 500 && waiting(); i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return title;
}

// What the loads of `url` did with the scripts' caches, one word each per
// script (joined by spaces when there are several).
async function loads(partition, url, scriptUrl, times, title = 'ran') {
  const scriptUrls = [].concat(scriptUrl);
  const kinds = [];
  for (let i = 0; i < times; i++) {
    const hits = scriptUrls.map((each) => count('hit', each));
    assert.strictEqual(await load(partition, url, scriptUrls), title);
    kinds.push(scriptUrls.map((each, j) =>
      (count('hit', each) > hits[j] ? 'hit' : 'miss')).join(' '));
  }
  return kinds;
}

const entries = (dir) =>
  (fs.existsSync(dir) ? fs.readdirSync(dir) : []).filter(
    (name) => !name.endsWith('.partial'));

let base = '';
const checks = {
  async 'a second load compiles from the kept code until its URL is cleared'() {
    for (const [partition, pageUrl, scriptUrl] of [
      ['persist:files', filePage, fileScript],
      ['persist:http', `${base}/index.html`, `${base}/big.js`],
      ['in-memory', filePage, fileScript],
      ['persist:modules', modulePage, moduleScript],
    ]) {
      const ses = session.fromPartition(partition);
      assert.deepStrictEqual(await loads(partition, pageUrl, scriptUrl, 2),
        ['miss', 'hit'], partition);
      // Another URL's clearing leaves it.
      await ses.clearCodeCaches({ urls: [`${base}/other.js`] });
      assert.deepStrictEqual(await loads(partition, pageUrl, scriptUrl, 1),
        ['hit'], partition);
      assert.strictEqual(await ses.clearCodeCaches({ urls: [scriptUrl] }),
        undefined);
      assert.deepStrictEqual(await loads(partition, pageUrl, scriptUrl, 2),
        ['miss', 'hit'], partition);
    }
    // Kept on disk in the persistent session's folder; the text changed,
    // the old code is not used.
    const dir = path.join(session.fromPartition('persist:files').storagePath,
      'Code Cache');
    assert.strictEqual(entries(dir).length, 1);
    fs.writeFileSync(path.join(folder, 'big.js'), script + '\n// changed');
    assert.deepStrictEqual(
      await loads('persist:files', filePage, fileScript, 2), ['miss', 'hit']);
    fs.writeFileSync(path.join(folder, 'big.js'), script);
    // Clearing the browsing data's caches clears them too.
    await session.fromPartition('persist:files').clearBrowsingData({
      dataTypes: ['cache'] });
    assert.deepStrictEqual(
      await loads('persist:files', filePage, fileScript, 1), ['miss']);
  },

  async 'inline scripts keep code of their own, by their place in the page'() {
    // Two classic scripts and a module, each big enough; the module runs
    // last.
    const body = script.replace('document.title = "ran";', '');
    const inline = (a, b) => '<html><head>' +
      `<script>${body}document.title = "${a}";</script>` +
      `<script type="module">${body}document.title += "m";</script>` +
      `<script>${body}document.title += "${b}";</script>` +
      '</head><body>page</body></html>';
    const file = path.join(folder, 'inline.html');
    fs.writeFileSync(file, inline('a', 'b'));
    const pageUrl = pathToFileURL(file).href;
    const keys = [`${pageUrl}#inline-script-1`, `${pageUrl}#inline-script-2`,
      `${pageUrl}#inline-module-1`];
    const partition = 'persist:inline';
    const ses = session.fromPartition(partition);
    assert.deepStrictEqual(await loads(partition, pageUrl, keys, 2, 'abm'),
      ['miss miss miss', 'hit hit hit']);
    assert.strictEqual(
      entries(path.join(ses.storagePath, 'Code Cache')).length, 3);
    // One text changed: that one compiles from source.
    fs.writeFileSync(file, inline('a', 'c'));
    assert.deepStrictEqual(await loads(partition, pageUrl, keys, 1, 'acm'),
      ['hit miss hit']);
    // The page's URL clears its inline scripts.
    await ses.clearCodeCaches({ urls: [pageUrl] });
    assert.deepStrictEqual(
      entries(path.join(ses.storagePath, 'Code Cache')), []);
    assert.deepStrictEqual(await loads(partition, pageUrl, keys, 1, 'acm'),
      ['miss miss miss']);
  },

  async 'a damaged entry compiles from source and is written again'() {
    const ses = session.fromPartition('persist:damaged');
    const dir = path.join(ses.storagePath, 'Code Cache');
    assert.deepStrictEqual(await loads('persist:damaged', filePage, fileScript,
      1), ['miss']);
    const [name] = entries(dir);
    const file = path.join(dir, name);
    const bytes = fs.readFileSync(file);
    for (const damaged of [
      bytes.subarray(0, bytes.length - 7),
      Buffer.concat([bytes, Buffer.from('tail')]),
      Buffer.from(bytes).fill(0x5a, bytes.length - 64),
      Buffer.alloc(0),
    ]) {
      fs.writeFileSync(file, damaged);
      assert.deepStrictEqual(await loads('persist:damaged', filePage,
        fileScript, 2), ['miss', 'hit']);
    }
  },

  async 'the code cache path must be absolute, and takes the entries'() {
    const ses = session.fromPartition('persist:moved');
    for (const value of ['relative/dir', '', 42, null, undefined, {}]) {
      assert.throws(() => ses.setCodeCachePath(value), {
        name: 'TypeError',
        message: 'The code cache path must be an absolute path string',
      }, String(value));
    }
    assert.throws(() => ses.setCodeCachePath(), TypeError);
    const dir = path.join(folder, 'moved cache');
    assert.strictEqual(ses.setCodeCachePath(dir), undefined);
    assert.deepStrictEqual(await loads('persist:moved', filePage, fileScript,
      2), ['miss', 'hit']);
    assert.strictEqual(entries(dir).length, 1);
    assert.strictEqual(
      entries(path.join(ses.storagePath, 'Code Cache')).length, 0);
    // No options, or an empty list, clears them all.
    for (const options of [{}, { urls: [] }]) {
      assert.strictEqual(await ses.clearCodeCaches(options), undefined);
      assert.deepStrictEqual(entries(dir), []);
      assert.deepStrictEqual(await loads('persist:moved', filePage,
        fileScript, 1), ['miss']);
    }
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
  fs.rmSync(folder, { recursive: true, force: true });
  if (!failed) console.log('all checks passed');
  process.exit(failed ? 1 : 0);
});
