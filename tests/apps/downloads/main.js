// Downloads of the default session from a main script, against a server
// this script starts on 127.0.0.1 (an OS-chosen port), with the proxy
// variables cleared. Files go to a fresh folder. Prints each failed check
// and exits 1 when any failed; the last download is still running when the
// application quits.
const assert = require('assert');
const { app, session, WebPageWindow } = require('vireo');
// Windows come and go between the checks.
app.on('window-all-closed', () => {});
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');

const send = require('../../support/node_packages/node_modules/send');

const testing = process._linkedBinding('dialog_test');
const controls = process._linkedBinding('app_testing');
const sessionControls = process._linkedBinding('session_test');
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-downloads-'));
const suffix = '.vdownload';
const MiB = 1024 * 1024;
const body = crypto.randomBytes(3 * MiB);
const bigBody = crypto.randomBytes(48 * MiB);
const sha = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// What the server saw, and each response's fate.
const seen = [];
let etag = '"one"';
const sendRange = (req, res, bytes, { chunked = false, ranges = true } = {}) => {
  res.setHeader('ETag', etag);
  res.setHeader('Content-Type', 'application/octet-stream');
  const range = /^bytes=(\d+)-$/.exec(req.headers.range ?? '');
  const ifRange = req.headers['if-range'];
  if (ranges && range && (!ifRange || ifRange === etag)) {
    const first = Number(range[1]);
    res.statusCode = 206;
    res.setHeader('Content-Range', `bytes ${first}-${bytes.length - 1}/${bytes.length}`);
    if (!chunked) res.setHeader('Content-Length', bytes.length - first);
    res.end(bytes.subarray(first));
    return;
  }
  if (!chunked) res.setHeader('Content-Length', bytes.length);
  res.end(bytes);
};
// Writes as fast as the client reads, counting what it handed over.
let streamed = { written: 0, closed: false };
let sentCut = false;
const routes = {
  '/file': (req, res) => sendRange(req, res, body),
  '/chunked': (req, res) => sendRange(req, res, body, { chunked: true }),
  '/noranges': (req, res) => sendRange(req, res, body, { ranges: false }),
  '/missing': (req, res) => { res.statusCode = 404; res.end('no'); },
  '/broken': (req, res) => { res.statusCode = 500; res.end('no'); },
  '/named': (req, res) => {
    res.setHeader('Content-Disposition', 'attachment; filename="report.png"');
    res.end('png bytes');
  },
  '/plain': (req, res) => res.end('plain'),
  '/attachment': (req, res) => {
    res.setHeader('Content-Disposition', 'Attachment; filename="kept.txt"');
    res.end('attached');
  },
  '/page': (req, res) => {
    res.setHeader('Content-Type', 'text/html');
    res.end('<a download="given.bin" href="/file">get</a><a download href="file:///etc/hostname">no</a>' +
      '<a href="/attachment">saved</a>');
  },
  '/stream': (req, res) => {
    streamed = { written: 0, closed: false };
    res.on('close', () => { streamed.closed = true; });
    res.setHeader('Content-Length', bigBody.length);
    const pump = () => {
      while (streamed.written < bigBody.length) {
        const piece = bigBody.subarray(streamed.written, streamed.written + 64 * 1024);
        streamed.written += piece.length;
        if (!res.write(piece)) {
          res.once('drain', pump);
          return;
        }
      }
      res.end();
    };
    pump();
  },
  // Closes the connection after 1 MiB, with a length or chunked, once.
  '/cut': (req, res) => {
    if (req.headers.range) return sendRange(req, res, body);
    res.setHeader('ETag', etag);
    res.setHeader('Content-Length', body.length);
    res.write(body.subarray(0, MiB), () => setTimeout(() => res.destroy(), 50));
  },
  '/cutnoranges': (req, res) => {
    if (req.headers.range) return sendRange(req, res, body, { ranges: false });
    res.setHeader('ETag', etag);
    res.setHeader('Content-Length', body.length);
    res.write(body.subarray(0, MiB), () => setTimeout(() => res.destroy(), 50));
  },
  // A file server's answers, the first cut after 1 MiB.
  '/sent': (req, res) => {
    const stream = send(req, 'served.bin', { root: folder });
    if (!req.headers.range && !sentCut) {
      sentCut = true;
      let count = 0;
      stream.on('stream', (file) => file.on('data', (chunk) => {
        count += chunk.length;
        if (count >= MiB) res.destroy();
      }));
    }
    stream.pipe(res);
  },
  '/cutchunked': (req, res) => {
    if (req.headers.range) return sendRange(req, res, body, { chunked: true });
    res.setHeader('ETag', etag);
    res.write(body.subarray(0, MiB), () => setTimeout(() => res.destroy(), 50));
  },
};
const server = http.createServer((req, res) => {
  seen.push({ url: req.url, headers: req.headers, rawHeaders: req.rawHeaders });
  (routes[req.url.split('?')[0]] ?? routes['/plain'])(req, res);
});

let base;
let downloads;
// The next download's item, with the listener's say over it; `done`
// watches it from its first event on.
const nextItem = (decide = () => {}) => new Promise((resolve) => {
  downloads.once('will-download', (event, item, contents) => {
    decide(event, item, contents);
    item.done = settled(item);
    resolve(item);
  });
});
// Resolves with (state, updates) at the done event, or at an interrupted
// update that can still resume.
const settled = (item) => new Promise((resolve) => {
  const updates = [];
  const onUpdate = (event, state) => {
    updates.push(state);
    if (state === 'interrupted') finish(state);
  };
  const finish = (state) => {
    item.removeListener('updated', onUpdate);
    item.removeListener('done', onDone);
    resolve({ state, updates });
  };
  const onDone = (event, state) => finish(state);
  item.on('updated', onUpdate);
  item.on('done', onDone);
});
const download = async (url, savePath, options) => {
  const next = nextItem((event, item) => { if (savePath) item.setSavePath(savePath); });
  downloads.downloadURL(url, options);
  const item = await next;
  return { item, result: await item.done };
};
const target = (name) => path.join(folder, name);
const leftovers = () => fs.readdirSync(folder).filter((name) => name.endsWith(suffix));
const errorOf = (call) => {
  try { call(); } catch (error) { return error; }
  return null;
};

const checks = {
  async 'a download lands whole with progress and no leftover'() {
    const { item, result } = await download(`${base}/file`, target('whole.bin'));
    assert.strictEqual(result.state, 'completed');
    assert.ok(result.updates.length > 0 && result.updates.every((s) => s === 'progressing'));
    assert.strictEqual(sha(fs.readFileSync(target('whole.bin'))), sha(body));
    assert.deepStrictEqual(leftovers(), []);
    assert.strictEqual(item.getReceivedBytes(), body.length);
    assert.strictEqual(item.getTotalBytes(), body.length);
    assert.strictEqual(item.getPercentComplete(), 100);
    assert.strictEqual(item.getURL(), `${base}/file`);
    assert.deepStrictEqual(item.getURLChain(), [`${base}/file`]);
    assert.strictEqual(item.getETag(), etag);
    assert.strictEqual(item.getMimeType(), 'application/octet-stream');
    assert.strictEqual(item.getFilename(), 'file');
    assert.strictEqual(item.isDone(), true);
    assert.ok(item.getStartTime() > 1e9 && item.getEndTime() >= item.getStartTime());
    assert.strictEqual(item.savePath, target('whole.bin'));
  },

  async 'a paused download holds the server until resumed'() {
    const next = nextItem((event, item) => {
      item.setSavePath(target('big.bin'));
      item.once('updated', () => item.pause());
    });
    downloads.downloadURL(`${base}/stream`);
    const item = await next;
    while (!item.isPaused()) await new Promise((resolve) => setImmediate(resolve));
    assert.strictEqual(item.isPaused(), true);
    assert.strictEqual(item.canResume(), true);
    // The transfer stops: the server's writes block well short of the end.
    const before = streamed.written;
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.ok(streamed.written < bigBody.length, `${streamed.written}`);
    assert.ok(streamed.written - before < 24 * MiB);
    item.resume();
    assert.strictEqual((await item.done).state, 'completed');
    assert.strictEqual(sha(fs.readFileSync(target('big.bin'))), sha(bigBody));
    fs.unlinkSync(target('big.bin'));
  },

  async 'a cut transfer resumes by range, exact'() {
    for (const route of ['/cut', '/cutchunked']) {
      const name = target(`cut${route.length}.bin`);
      const { item, result } = await download(`${base}${route}`, name);
      assert.strictEqual(result.state, 'interrupted', route);
      assert.strictEqual(item.canResume(), true, route);
      assert.strictEqual(fs.existsSync(name), false, route);
      const done = settled(item);
      item.resume();
      assert.strictEqual((await done).state, 'completed', route);
      const request = seen.at(-1);
      assert.strictEqual(request.headers.range, `bytes=${MiB}-`, route);
      assert.strictEqual(request.headers['if-range'], etag, route);
      assert.strictEqual(sha(fs.readFileSync(name)), sha(body), route);
      assert.deepStrictEqual(leftovers(), [], route);
    }
  },

  async 'a changed tag or no range support restarts, exact'() {
    for (const route of ['/cut', '/cutnoranges']) {
      const name = target(`restart${route.length}.bin`);
      const { item, result } = await download(`${base}${route}`, name);
      assert.strictEqual(result.state, 'interrupted', route);
      if (route === '/cut') etag = '"two"';
      const done = settled(item);
      item.resume();
      assert.strictEqual((await done).state, 'completed', route);
      assert.strictEqual(sha(fs.readFileSync(name)), sha(body), route);
      etag = '"one"';
    }
  },

  async 'a cut transfer from a file server resumes, or restarts once changed'() {
    const served = target('served.bin');
    for (const changed of [false, true]) {
      fs.writeFileSync(served, body);
      sentCut = false;
      const name = target(`sent${changed}.bin`);
      const { item, result } = await download(`${base}/sent`, name);
      assert.strictEqual(result.state, 'interrupted', `changed ${changed}`);
      assert.strictEqual(fs.existsSync(name), false);
      const now = changed ? bigBody.subarray(0, body.length + 5) : body;
      if (changed) {
        fs.writeFileSync(served, now);
        fs.utimesSync(served, new Date(), new Date(Date.now() + 5000));
      }
      const done = settled(item);
      item.resume();
      assert.strictEqual((await done).state, 'completed', `changed ${changed}`);
      assert.match(seen.at(-1).headers.range, /^bytes=[1-9]\d*-$/);
      assert.ok(seen.at(-1).headers['if-range'], `changed ${changed}`);
      assert.strictEqual(sha(fs.readFileSync(name)), sha(now), `changed ${changed}`);
    }
    fs.unlinkSync(served);
    assert.deepStrictEqual(leftovers(), []);
  },

  async 'a cancelled download leaves no file and closes the connection'() {
    const next = nextItem((event, item) => item.setSavePath(target('cancel.bin')));
    downloads.downloadURL(`${base}/stream`);
    const item = await next;
    await new Promise((resolve) => item.once('updated', resolve));
    item.cancel();
    assert.strictEqual((await item.done).state, 'cancelled');
    assert.strictEqual(item.getState(), 'cancelled');
    while (!streamed.closed) await new Promise((resolve) => setTimeout(resolve, 10));
    assert.strictEqual(fs.existsSync(target('cancel.bin')), false);
    assert.deepStrictEqual(leftovers(), []);
  },

  async 'failures interrupt and leave an older target alone'() {
    fs.writeFileSync(target('older.bin'), 'older');
    const refused = await new Promise((resolve) => {
      const probe = net.createServer().listen(0, '127.0.0.1', () => {
        const { port } = probe.address();
        probe.close(() => resolve(port));
      });
    });
    fs.writeFileSync(target('afile'), 'x');
    for (const [url, name] of [[`${base}/missing`, 'older.bin'],
      [`${base}/broken`, 'older.bin'],
      [`http://127.0.0.1:${refused}/file`, 'older.bin'],
      [`${base}/file`, path.join('afile', 'under.bin')]]) {
      const { result } = await download(url, target(name));
      assert.strictEqual(result.state, 'interrupted', url);
      assert.strictEqual(fs.readFileSync(target('older.bin'), 'utf8'), 'older', url);
      assert.deepStrictEqual(leftovers(), [], url);
    }
  },

  async 'a prevented download is cancelled and removed'() {
    const next = nextItem((event) => event.preventDefault());
    downloads.downloadURL(`${base}/file`);
    const item = await next;
    await new Promise((resolve) => setImmediate(resolve));
    const error = errorOf(() => item.getState());
    assert.ok(error instanceof Error && error.message.length === 39, `${error}`);
    assert.ok(errorOf(() => item.pause()));
    item.setSavePath(target('late.bin'));
    assert.strictEqual(item.getSavePath(), target('late.bin'));
    item.savePath = null;
    assert.strictEqual(item.savePath, '');
    item.setSavePath(target('late.bin'));
    item.setSavePath('');
    assert.strictEqual(item.getSavePath(), '');
    assert.ok(errorOf(() => item.setSavePath(5)) instanceof TypeError);
  },

  async 'a recreated download resumes its partial file'() {
    const name = target('recreated.bin');
    fs.writeFileSync(name, body.subarray(0, MiB));
    const facts = { path: name, urlChain: [`${base}/file`], mimeType: 'application/x',
      offset: MiB, length: body.length, eTag: etag, startTime: 1000 };
    const next = nextItem();
    assert.strictEqual(downloads.createInterruptedDownload(facts), undefined);
    const item = await next;
    assert.strictEqual(item.getSavePath(), name);
    assert.strictEqual(item.getState(), 'interrupted');
    assert.strictEqual(item.getStartTime(), 1000);
    assert.strictEqual(item.getReceivedBytes(), MiB);
    item.resume();
    assert.strictEqual((await item.done).state, 'completed');
    assert.strictEqual(seen.at(-1).headers.range, `bytes=${MiB}-`);
    assert.strictEqual(sha(fs.readFileSync(name)), sha(body));
    for (const bad of [{ ...facts, offset: body.length }, { ...facts, path: undefined },
      { ...facts, urlChain: [] }, { ...facts, length: 0 }, 5]) {
      const error = errorOf(() => downloads.createInterruptedDownload(bad));
      assert.ok(error instanceof Error, JSON.stringify(bad));
    }
  },

  async 'given headers reach the server and bad ones throw'() {
    const { result } = await download(`${base}/plain?h`, target('headers.txt'),
      { headers: { 'X-One': '1', 'X-Two': 'b' } });
    assert.strictEqual(result.state, 'completed');
    const request = seen.find((entry) => entry.url === '/plain?h');
    assert.strictEqual(request.headers['x-one'], '1');
    assert.strictEqual(request.headers['x-two'], 'b');
    const error = errorOf(() => downloads.downloadURL(`${base}/plain`, { headers: 5 }));
    assert.ok(error instanceof TypeError && error.message.length === 45, `${error}`);
  },

  async 'blob data reads by id, once'() {
    const error = await downloads.getBlobData('no-such-id').then(() => null, (e) => e);
    assert.ok(error instanceof Error && error.message.length === 30, `${error}`);
    const holder = controls.makePipeHolder(['ab', 'cd'], 0, 4, true);
    const id = controls.pipeHolderId(holder);
    assert.strictEqual(Buffer.from(await downloads.getBlobData(id)).toString(), 'abcd');
    assert.ok(await downloads.getBlobData(id).then(() => false, () => true));
  },

  async 'without a save path the dialog places the file'() {
    const defaults = path.join(folder, 'defaults');
    downloads.setDownloadPath(defaults);
    const chosen = target('chosen.png');
    testing.queueFileDialogAnswer('choose', [chosen]);
    const count = testing.fileDialogRecords().length;
    const { item, result } = await download(`${base}/named`);
    assert.strictEqual(result.state, 'completed');
    assert.strictEqual(fs.readFileSync(chosen, 'utf8'), 'png bytes');
    assert.strictEqual(item.getSavePath(), chosen);
    const record = testing.fileDialogRecords()[count];
    assert.strictEqual(record.kind, 'save');
    assert.strictEqual(record.title, `${base}/named`);
    assert.strictEqual(record.fileName, 'report.png');
    assert.deepStrictEqual(record.typeNames, ['PNG File', 'All Files']);
    assert.deepStrictEqual(record.patterns, ['*.png', '*.*']);
    // The missing default folder was made for the dialog.
    assert.ok(fs.statSync(defaults).isDirectory());
    assert.strictEqual(record.folder, defaults);
    // A name without an extension gets no filters; the dialog starts in
    // the folder last chosen.
    testing.queueFileDialogAnswer('cancel');
    const cancelled = await download(`${base}/plain`);
    assert.strictEqual(cancelled.result.state, 'cancelled');
    assert.deepStrictEqual(testing.fileDialogRecords().at(-1).typeNames, ['All Files']);
    assert.strictEqual(testing.fileDialogRecords().at(-1).fileName, 'plain');
    assert.strictEqual(testing.fileDialogRecords().at(-1).folder, folder);
    // Once that folder is gone, the default folder again.
    const picked = path.join(folder, 'picked');
    fs.mkdirSync(picked);
    testing.queueFileDialogAnswer('choose', [path.join(picked, 'p.txt')]);
    assert.strictEqual((await download(`${base}/plain`)).result.state, 'completed');
    fs.rmSync(picked, { recursive: true });
    testing.queueFileDialogAnswer('cancel');
    await download(`${base}/plain`);
    assert.strictEqual(testing.fileDialogRecords().at(-1).folder, defaults);
  },

  async 'a save path set while the name is made shows no dialog'() {
    // No answer is queued: a dialog would cancel the download.
    sessionControls.setSavePathWhileNaming(target('named-later.png'));
    const count = testing.fileDialogRecords().length;
    const { item, result } = await download(`${base}/named`);
    assert.strictEqual(result.state, 'completed');
    assert.strictEqual(testing.fileDialogRecords().length, count);
    assert.strictEqual(item.getSavePath(), target('named-later.png'));
    assert.strictEqual(fs.readFileSync(target('named-later.png'), 'utf8'), 'png bytes');
  },

  async 'a page download carries its contents, referrer and window'() {
    const window = new WebPageWindow({ show: false });
    const contents = window.webContents;
    testing.queueFileDialogAnswer('choose', [target('page.txt')]);
    const count = testing.fileDialogRecords().length;
    let from = null;
    const next = nextItem((event, item, source) => { from = source; });
    const error = errorOf(() => contents.downloadURL(`${base}/plain`, { headers: 5 }));
    assert.ok(error instanceof TypeError && error.message.length === 45, `${error}`);
    contents.downloadURL(`${base}/plain?page`,
      { headers: { ReFeReR: 'http://127.0.0.1/from', X: '1' } });
    const item = await next;
    assert.strictEqual(from, contents);
    assert.strictEqual((await item.done).state, 'completed');
    const request = seen.find((entry) => entry.url === '/plain?page');
    assert.strictEqual(request.headers.referer, 'http://127.0.0.1/from');
    assert.strictEqual(request.headers.x, '1');
    assert.strictEqual(request.rawHeaders.filter((h) => /^referer$/i.test(h)).length, 1);
    assert.strictEqual(testing.fileDialogRecords()[count].owner, testing.windowHandle(window));
    window.destroy();
  },

  async 'a clicked download link downloads from its page'() {
    const window = new WebPageWindow({ show: false });
    const contents = window.webContents;
    await new Promise((resolve) => {
      contents.once('did-finish-load', resolve);
      contents.loadPage(`${base}/page`, {});
    });
    let from = null;
    const next = nextItem((event, item, source) => {
      from = source;
      item.setSavePath(target('link.bin'));
    });
    // A link to a file of this machine starts nothing.
    await contents.mainFrame.runScriptInWindow(
      "document.querySelectorAll('a')[1].click(); document.querySelectorAll('a')[0].click()");
    const item = await next;
    assert.strictEqual(from, contents);
    assert.strictEqual(item.getURL(), `${base}/file`);
    assert.strictEqual(item.hasUserGesture(), true);
    assert.strictEqual(item.getFilename(), 'given.bin');
    assert.strictEqual((await item.done).state, 'completed');
    assert.strictEqual(sha(fs.readFileSync(target('link.bin'))), sha(body));
    assert.strictEqual(seen.at(-1).headers.referer, `${base}/page`);
    // An attachment the page navigates to downloads, and the page stays.
    const attached = nextItem((event, item) => item.setSavePath(target('kept.txt')));
    await contents.mainFrame.runScriptInWindow("document.querySelectorAll('a')[2].click()");
    const second = await attached;
    assert.strictEqual((await second.done).state, 'completed');
    assert.strictEqual(second.getFilename(), 'kept.txt');
    assert.strictEqual(fs.readFileSync(target('kept.txt'), 'utf8'), 'attached');
    assert.strictEqual(contents.getURL(), `${base}/page`);
    window.destroy();
  },
};

app.on('ready', async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  downloads = session.fromPartition('');
  let failed = 0;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed += 1;
      console.error(`failed: ${name}: ${error.stack}`);
    }
  }
  // Quitting while a download runs ends cleanly.
  const next = nextItem((event, item) => item.setSavePath(target('quit.bin')));
  downloads.downloadURL(`${base}/stream`);
  const item = await next;
  await new Promise((resolve) => item.once('updated', resolve));
  app.on('will-quit', () => {
    server.close();
    server.closeAllConnections();
    fs.rmSync(folder, { recursive: true, force: true });
  });
  process.exitCode = failed ? 1 : 0;
  app.quit();
});
