// Two runs on one user-data directory: the first (DICTIONARY_RUN=store)
// keeps a page's dictionary in the default partition and in one kept in
// memory, then quits; the second (DICTIONARY_RUN=read), serving on the
// same port, finds the saved one, offers it and decodes a dcz body made by
// the zstd command, then clears it. Run with host rules mapping a.test to
// 127.0.0.1 and the proxy variables cleared. Prints "FAILED <why>" when a
// check does not hold and exits 1.
const assert = require('assert');
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});

const dictionary = Buffer.from(
  'const kept = "text the page and its next version share";\n'.repeat(30));
const script = dictionary.toString() + 'kept; // and what is new\n';
const sha256 = (data) => crypto.createHash('sha256').update(data).digest();
const hash = sha256(dictionary).toString('hex');

const seen = [];
const server = http.createServer((req, res) => {
  seen.push({ path: req.url, headers: req.headers });
  if (req.url === '/page') {
    res.setHeader('Content-Type', 'text/html');
    return res.end('<html><body>page</body></html>');
  }
  if (req.url === '/dict') {
    res.setHeader('Cache-Control', 'max-age=3600');
    res.setHeader('Use-As-Dictionary', 'match="/app/*", id="d1"');
    return res.end(dictionary);
  }
  res.setHeader('Content-Type', 'text/javascript');
  if (req.headers['available-dictionary'] !==
      `:${sha256(dictionary).toString('base64')}:`) {
    return res.end(script);
  }
  const file = path.join(app.getPath('userData'), 'dict.bin');
  fs.writeFileSync(file, dictionary);
  res.setHeader('Content-Encoding', 'dcz');
  res.end(Buffer.concat([
    Buffer.from([0x5e, 0x2a, 0x4d, 0x18, 0x20, 0, 0, 0]), sha256(dictionary),
    execFileSync('zstd', ['-q', '-c', '-D', file], { input: script })]));
});

// Every folder of that name below `root`.
const dictionaryFolders = (root) => fs.readdirSync(root, { recursive: true })
  .filter((name) => path.basename(name) === 'Shared Dictionary')
  .map((name) => path.join(root, name));

const openPage = async (partition, base) => {
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${base}/page`, {});
  });
  const fetch = (urlPath) => window.webContents.mainFrame.runScriptInWindow(
    `fetch(${JSON.stringify(urlPath)}).then((r) => r.text(),
      (e) => 'failed: ' + e.message)`);
  return { window, fetch };
};

app.whenReady().then(async () => {
  const portFile = path.join(app.getPath('userData'), 'port');
  const store = process.env.DICTIONARY_RUN === 'store';
  try {
    await new Promise((resolve) => server.listen(
      store ? 0 : Number(fs.readFileSync(portFile, 'utf8')), '127.0.0.1',
      resolve));
    const base = `http://a.test:${server.address().port}`;
    const key = { frameOrigin: base, topFrameSite: base };
    const saved = session.fromPartition('');
    const memory = session.fromPartition('dictionaries-in-memory');
    const folder = path.join(saved.storagePath, 'Shared Dictionary');
    if (store) {
      fs.writeFileSync(portFile, String(server.address().port));
      for (const partition of ['', 'dictionaries-in-memory']) {
        const page = await openPage(partition, base);
        assert.strictEqual(await page.fetch('/dict'), dictionary.toString());
        page.window.destroy();
      }
      assert.strictEqual((await memory.getSharedDictionaryInfo(key)).length,
        1);
      // The body in a file named by its hash, beside the index.
      assert.deepStrictEqual(fs.readdirSync(folder).sort(),
        [hash, 'index.json']);
      assert.deepStrictEqual(fs.readFileSync(path.join(folder, hash)),
        dictionary);
      // Only the saved session has a folder.
      assert.deepStrictEqual(dictionaryFolders(app.getPath('userData')),
        [folder]);
    } else {
      const entries = await saved.getSharedDictionaryInfo(key);
      assert.strictEqual(entries.length, 1);
      assert.strictEqual(entries[0].dictionaryUrl, `${base}/dict`);
      assert.strictEqual(entries[0].hash, hash);
      assert.strictEqual(entries[0].expirationDuration, 3600 * 1000);
      assert.deepStrictEqual(await memory.getSharedDictionaryUsageInfo(), []);
      const page = await openPage('', base);
      assert.strictEqual(await page.fetch('/app/main.js'), script);
      const asked = seen.find((request) => request.path === '/app/main.js');
      assert.strictEqual(asked.headers['dictionary-id'], '"d1"');
      assert.ok(!seen.some((request) => request.path === '/dict'),
        'the dictionary came from the folder');
      page.window.destroy();
      await saved.clearSharedDictionaryCache();
      assert.deepStrictEqual(fs.readdirSync(folder), ['index.json']);
    }
    console.log('all checks passed');
  } catch (error) {
    console.log(`FAILED ${error.stack}`);
    process.exit(1);
  }
  server.close();
  app.quit();
});
