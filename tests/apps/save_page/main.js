// Saving a page in its three forms from a main script, against a server
// this script starts on 127.0.0.1 (an OS-chosen port), with the proxy
// variables cleared. The single-file form is read back with Python's
// email parser. Prints each failed check and exits 1 when any failed.
const assert = require('assert');
const { app, WebPageWindow } = require('vireo');
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

app.on('window-all-closed', () => {});
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-save-page-'));
const target = (name) => path.join(folder, name);

const css = 'body { color: rgb(1, 2, 3); }\n';
// A sheet naming pictures: the document's own, one of its own folder, one
// inline, one missing.
const deco = '.a { background: URL( "../img/pic.png" ) }\n' +
  ".b { background: url(bg.png) }\n.c { background: url('data:image/png;base64,AAAA') }\n" +
  '.d { background: url(missing-bg.png) }\n.curl(x) {}\n';
const background = crypto.randomBytes(700);
// Bytes that are no text, so a text round trip would show.
const picture = crypto.randomBytes(3000);
const otherPicture = Buffer.concat([Buffer.from([0, 255, 254, 13, 10]), crypto.randomBytes(500)]);
const page = '<!DOCTYPE html><html><head><title>Saved</title>' +
  '<link rel="stylesheet" href="style.css">' +
  '<link rel="stylesheet" href="sheets/deco.css"></head><body><p>text &amp; more</p>' +
  '<img src="img/pic.png"><img src="other/pic.png"><img src="missing.png">' +
  '<img src="x/..%2F..%2Fescape.png"><img src="file:///etc/hostname">' +
  '</body></html>';
const routes = {
  '/page.html': ['text/html', page],
  '/style.css': ['text/css', css],
  '/sheets/deco.css': ['text/css', deco],
  '/sheets/bg.png': ['image/png', background],
  '/img/pic.png': ['image/png', picture],
  '/other/pic.png': ['image/png', otherPicture],
  '/x/..%2F..%2Fescape.png': ['image/png', 'escape'],
};
// While set, '/held.png' answers only when `release` is called; `heard`
// runs when it is asked for.
let holding = null;
const server = http.createServer((req, res) => {
  if (holding && req.url === '/held.png') {
    holding.heard();
    holding.release = () => { res.setHeader('Content-Type', 'image/png'); res.end('held'); };
    return;
  }
  const route = routes[req.url];
  if (!route) {
    res.statusCode = 404;
    res.end('missing');
    return;
  }
  res.setHeader('Content-Type', route[0]);
  res.end(route[1]);
});
let base;
let contents;
// A page with frames: one of its own origin holding a frame of its own,
// one of another origin (a second server), one naming a local file, one
// inline.
let otherBase;
const framed = () => '<!DOCTYPE html><html><head>' +
  '<link rel="stylesheet" href="sheets/top.css"></head><body><iframe src="inner.html"></iframe>' +
  `<iframe name="far" src="${otherBase}/other.html"></iframe>` +
  '<iframe src="file:///etc/hostname"></iframe>' +
  '<iframe srcdoc="<p>inline &amp;amp; more</p><img src=&quot;img/inline.png&quot;>"></iframe>' +
  '</body></html>';
// Sheets importing sheets, in a ring: each is saved once.
const topSheet = '@import "more/mid.css";\nbody { margin: 0 }\n';
const midSheet = "@IMPORT url('../top.css') screen;\n.m { background: url(m.png) }\n";
const midPicture = crypto.randomBytes(300);
const inlinePicture = crypto.randomBytes(400);
routes['/sheets/top.css'] = ['text/css', topSheet];
routes['/sheets/more/mid.css'] = ['text/css', midSheet];
routes['/sheets/more/m.png'] = ['image/png', midPicture];
routes['/img/inline.png'] = ['image/png', inlinePicture];
routes['/inner.html'] = ['text/html', '<html><body><p>inner</p><img src="img/pic.png">' +
  '<iframe src="frames/deep.html"></iframe></body></html>'];
routes['/frames/deep.html'] = ['text/html', '<html><body><p>deep</p><img src="../other/pic.png"></body></html>'];
const otherRoutes = {
  '/other.html': ['text/html', '<html><body><p>other origin</p><img src="/o.png"></body></html>'],
  '/o.png': ['image/png', otherPicture],
};
const otherServer = http.createServer((req, res) => {
  const route = otherRoutes[req.url];
  res.statusCode = route ? 200 : 404;
  if (route) res.setHeader('Content-Type', route[0]);
  res.end(route ? route[1] : 'missing');
});
let framedContents;

const rejectionOf = async (promise) => {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error('the save did not fail');
};
const listing = (dir) => fs.readdirSync(dir).sort();
const mhtmlReader = [
  'import email, hashlib, json, sys',
  'm = email.message_from_binary_file(open(sys.argv[1], "rb"))',
  'parts = [{"type": p.get_content_type(), "location": p.get("Content-Location"),',
  '  "sha": hashlib.sha256(p.get_payload(decode=True)).hexdigest(),',
  '  "text": p.get_payload(decode=True).decode("latin-1")} for p in m.get_payload()]',
  'print(json.dumps({"type": m.get_content_type(), "multipart": m.is_multipart(),',
  '  "root": m.get_param("type"), "parts": parts, "defects": len(m.defects)}))',
].join('\n');

const checks = {
  async 'the document alone is written as the renderer holds it'() {
    const file = target('only.html');
    await contents.savePage(file, 'HTMLOnly');
    const html = fs.readFileSync(file, 'utf8');
    assert.match(html, /^<!DOCTYPE html>/);
    assert.match(html, /data-live="yes"/);
    assert.match(html, /href="style.css"/);
    assert.match(html, /src="img\/pic.png"/);
    assert.match(html, /text &amp; more/);
    assert.doesNotMatch(html, /vireo-save-/);
    assert.ok(!fs.existsSync(target('only_files')));
  },

  async 'the complete form writes the resources beside the document'() {
    const file = target('complete.html');
    // Type names are matched without regard to case.
    await contents.savePage(file, 'htmlComplete');
    const html = fs.readFileSync(file, 'utf8');
    const dir = target('complete_files');
    // One file per loaded resource, clashing names kept apart; what did
    // not load, and what the network does not serve, is not written.
    const names = listing(dir);
    assert.strictEqual(names.length, 6, `${names}`);
    // The sheet's pictures beside it, what did not load by its address.
    assert.ok(fs.readFileSync(path.join(dir, 'bg.png')).equals(background));
    assert.strictEqual(fs.readFileSync(path.join(dir, 'deco.css'), 'utf8'),
      '.a { background: url("pic.png") }\n.b { background: url("bg.png") }\n' +
      ".c { background: url('data:image/png;base64,AAAA') }\n" +
      `.d { background: url("${base}/sheets/missing-bg.png") }\n.curl(x) {}\n`);
    assert.strictEqual(fs.readFileSync(path.join(dir, 'style.css'), 'utf8'), css);
    assert.ok(fs.readFileSync(path.join(dir, 'pic.png')).equals(picture));
    assert.ok(fs.readFileSync(path.join(dir, '1_pic.png')).equals(otherPicture));
    const escaped = names.find((name) => name.endsWith('escape.png'));
    assert.ok(escaped && !escaped.includes('/'), `${names}`);
    assert.strictEqual(listing(folder).filter((n) => n.includes('escape')).length, 0);
    assert.match(html, /href="complete_files\/style.css"/);
    assert.match(html, /src="complete_files\/pic.png"/);
    assert.match(html, /src="complete_files\/1_pic.png"/);
    assert.ok(html.includes(`src="${base}/missing.png"`), html);
    assert.match(html, /src="file:\/\/\/etc\/hostname"/);
  },

  async 'the single-file form holds the document and its resources'() {
    const file = target('single.mhtml');
    await contents.savePage(file, 'MHTML');
    const read = JSON.parse(execFileSync('python3', ['-c', mhtmlReader, file], { encoding: 'utf8' }));
    assert.strictEqual(read.type, 'multipart/related');
    assert.strictEqual(read.root, 'text/html');
    assert.strictEqual(read.defects, 0);
    const [document, ...rest] = read.parts;
    assert.strictEqual(document.type, 'text/html');
    assert.strictEqual(document.location, `${base}/page.html`);
    assert.ok(document.text.includes(`href="${base}/style.css"`), document.text);
    assert.match(document.text, /data-live="yes"/);
    const sha = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
    const byLocation = Object.fromEntries(rest.map((part) => [part.location, part]));
    assert.deepStrictEqual(Object.keys(byLocation).sort(), [
      `${base}/img/pic.png`, `${base}/other/pic.png`, `${base}/sheets/bg.png`,
      `${base}/sheets/deco.css`, `${base}/style.css`,
      `${base}/x/..%2F..%2Fescape.png`,
    ]);
    assert.ok(byLocation[`${base}/sheets/deco.css`].text.includes(
      `url("${base}/img/pic.png")`), byLocation[`${base}/sheets/deco.css`].text);
    assert.strictEqual(byLocation[`${base}/sheets/bg.png`].sha, sha(background));
    assert.strictEqual(byLocation[`${base}/style.css`].type, 'text/css');
    assert.strictEqual(byLocation[`${base}/style.css`].sha, sha(css));
    assert.strictEqual(byLocation[`${base}/img/pic.png`].type, 'image/png');
    assert.strictEqual(byLocation[`${base}/img/pic.png`].sha, sha(picture));
    assert.strictEqual(byLocation[`${base}/other/pic.png`].sha, sha(otherPicture));
  },

  async 'frames are saved beside the page, each as its renderer holds it'() {
    const file = target('framed.html');
    await framedContents.savePage(file, 'HTMLComplete');
    const html = fs.readFileSync(file, 'utf8');
    const dir = target('framed_files');
    assert.deepStrictEqual(listing(dir), ['1_pic.png', 'deep.html', 'inline.png', 'inner.html',
      'm.png', 'mid.css', 'o.png', 'other.html', 'pic.png', 'top.css']);
    assert.match(html, /<iframe src="framed_files\/inner.html">/);
    assert.match(html, /<iframe name="far" src="framed_files\/other.html">/);
    // A local file is never read into the copy; an inline frame keeps its
    // live document inline, naming the folder as the page does.
    assert.match(html, /src="file:\/\/\/etc\/hostname"/);
    assert.match(html, /<iframe srcdoc="[^"]*data-inline-live=&quot;yes&quot;[^"]*inline &amp;amp; more[^"]*src=&quot;framed_files\/inline.png&quot;/);
    assert.ok(fs.readFileSync(path.join(dir, 'inline.png')).equals(inlinePicture));
    // Imported sheets beside the sheet that imports them, the ring kept.
    assert.match(html, /href="framed_files\/top.css"/);
    assert.strictEqual(fs.readFileSync(path.join(dir, 'top.css'), 'utf8'),
      '@import url("mid.css");\nbody { margin: 0 }\n');
    assert.strictEqual(fs.readFileSync(path.join(dir, 'mid.css'), 'utf8'),
      '@IMPORT url("top.css") screen;\n.m { background: url("m.png") }\n');
    assert.ok(fs.readFileSync(path.join(dir, 'm.png')).equals(midPicture));
    const inner = fs.readFileSync(path.join(dir, 'inner.html'), 'utf8');
    assert.match(inner, /data-frame-live="yes"/);
    assert.match(inner, /<img src="pic.png">/);
    assert.match(inner, /<iframe src="deep.html">/);
    assert.match(fs.readFileSync(path.join(dir, 'deep.html'), 'utf8'), /<img src="1_pic.png">/);
    const other = fs.readFileSync(path.join(dir, 'other.html'), 'utf8');
    assert.match(other, /other origin/);
    assert.match(other, /<img src="o.png">/);
    assert.ok(fs.readFileSync(path.join(dir, 'o.png')).equals(otherPicture));
    assert.ok(fs.readFileSync(path.join(dir, 'pic.png')).equals(picture));
    assert.doesNotMatch(html + inner + other, /vireo-save-/);

    const single = target('framed.mhtml');
    await framedContents.savePage(single, 'MHTML');
    const read = JSON.parse(execFileSync('python3', ['-c', mhtmlReader, single], { encoding: 'utf8' }));
    assert.strictEqual(read.defects, 0);
    const [document, ...rest] = read.parts;
    assert.strictEqual(document.location, `${base}/framed.html`);
    assert.ok(document.text.includes(`<iframe src="${base}/inner.html">`), document.text);
    assert.ok(document.text.includes('src="file:///etc/hostname"'), document.text);
    const byLocation = Object.fromEntries(rest.map((part) => [part.location, part]));
    assert.deepStrictEqual(Object.keys(byLocation).sort(), [
      `${base}/frames/deep.html`, `${base}/img/inline.png`, `${base}/img/pic.png`,
      `${base}/inner.html`, `${base}/other/pic.png`, `${base}/sheets/more/m.png`,
      `${base}/sheets/more/mid.css`, `${base}/sheets/top.css`, `${otherBase}/o.png`,
      `${otherBase}/other.html`,
    ].sort());
    assert.ok(document.text.includes(`src=&quot;${base}/img/inline.png&quot;`), document.text);
    assert.ok(byLocation[`${base}/sheets/more/mid.css`].text.includes(
      `@IMPORT url("${base}/sheets/top.css")`));
    assert.ok(byLocation[`${base}/sheets/top.css`].text.includes(
      `@import url("${base}/sheets/more/mid.css")`));
    const innerPart = byLocation[`${base}/inner.html`];
    assert.strictEqual(innerPart.type, 'text/html');
    assert.ok(innerPart.text.includes(`<iframe src="${base}/frames/deep.html">`), innerPart.text);
    assert.match(innerPart.text, /data-frame-live="yes"/);
    assert.ok(byLocation[`${otherBase}/other.html`].text.includes(`src="${otherBase}/o.png"`));
  },

  async 'a frame that moved on or does not answer keeps its address'() {
    const frames = framedContents.mainFrame.frames;
    const far = frames.find((frame) => frame.url === `${otherBase}/other.html`);
    const inner = frames.find((frame) => frame.url === `${base}/inner.html`);
    assert.notStrictEqual(far.processId, framedContents.mainFrame.processId);
    await inner.runScriptInWindow(`location.href = '${base}/frames/deep.html'`);
    for (let tries = 0; tries < 200 && inner.url !== `${base}/frames/deep.html`; tries += 1) {
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    await far.runScriptInWindow('setTimeout(() => { for (;;); }, 0)');
    const file = target('stuck.html');
    await framedContents.savePage(file, 'HTMLComplete');
    const html = fs.readFileSync(file, 'utf8');
    assert.ok(html.includes(`<iframe src="${base}/inner.html">`), html);
    assert.ok(html.includes(`src="${otherBase}/other.html"`), html);
    assert.deepStrictEqual(listing(target('stuck_files')), ['inline.png', 'm.png', 'mid.css', 'top.css']);
  },

  async 'a page is a capture source for the page that asks'() {
    const journal = process._linkedBinding('app_testing');
    const first = contents.getMediaSourceId(framedContents);
    assert.match(first, /^[A-Za-z0-9+/]{22}==$/);
    assert.notStrictEqual(contents.getMediaSourceId(framedContents), first);
    const source = contents.mainFrame;
    const requester = framedContents.mainFrame;
    assert.deepStrictEqual(journal.journalEntries('content.RegisterStream(').slice(-1),
      [`content.RegisterStream(${requester.processId},${requester.routingId},${base},` +
        `web-contents-media-stream://${source.processId}:${source.routingId},1)`]);
    assert.throws(() => contents.getMediaSourceId({}), TypeError);
    assert.throws(() => contents.getMediaSourceId(), TypeError);
  },

  async 'closing the contents mid-save rejects and writes nothing'() {
    routes['/held.html'] = ['text/html', '<!DOCTYPE html><p>held</p><img src="held.png">'];
    routes['/held.png'] = ['image/png', 'held'];
    // Closed while the document is asked for, and while a picture loads.
    for (const [name, waitFor] of [['serialising', false], ['loading', true]]) {
      const window = new WebPageWindow({ show: false });
      const held = window.webContents;
      await new Promise((resolve) => {
        held.once('did-finish-load', resolve);
        held.loadPage(`${base}/held.html`, {});
      });
      const heard = new Promise((resolve) => { holding = { heard: resolve }; });
      const file = target(`closed-${name}.html`);
      const saving = rejectionOf(held.savePage(file, 'HTMLComplete'));
      if (waitFor) await heard;
      window.destroy();
      if (holding.release) holding.release();
      holding = null;
      const error = await saving;
      assert.ok(error instanceof Error, `${name}: ${error}`);
      assert.strictEqual(error.message.length, 24, `${name}: ${error.message}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
      assert.ok(!fs.existsSync(file), name);
    }
  },

  async 'bad saves reject and write nothing'() {
    const cases = [
      ['a relative path', 'relative.html', 'HTMLOnly', 21],
      ['an unknown type', target('unknown.html'), 'PDF', null],
      ['a missing type', target('untyped.html'), undefined, null],
      ['a folder that does not exist', target('none/page.html'), 'HTMLOnly', 24],
      ['a folder for the file', folder, 'MHTML', 24],
    ];
    for (const [name, file, type, length] of cases) {
      const error = await rejectionOf(contents.savePage(file, type));
      assert.ok(error instanceof Error, `${name}: ${error}`);
      if (length !== null) assert.strictEqual(error.message.length, length, `${name}: ${error.message}`);
    }
    assert.ok(!fs.existsSync('relative.html'));
    assert.ok(!fs.existsSync(target('unknown.html')));
    assert.throws(() => contents.savePage(5, 'HTMLOnly'), TypeError);
  },
};

app.on('ready', async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  await new Promise((resolve) => otherServer.listen(0, '127.0.0.1', resolve));
  otherBase = `http://127.0.0.1:${otherServer.address().port}`;
  routes['/framed.html'] = ['text/html', framed()];
  const window = new WebPageWindow({ show: false });
  contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(`${base}/page.html`, {});
  });
  // The saved document is the live one, not the bytes served.
  await contents.mainFrame.runScriptInWindow("document.body.setAttribute('data-live', 'yes')");
  const framedWindow = new WebPageWindow({ show: false });
  framedContents = framedWindow.webContents;
  await new Promise((resolve) => {
    framedContents.once('did-finish-load', resolve);
    framedContents.loadPage(`${base}/framed.html`, {});
  });
  // Child frames load after their parent.
  const loaded = [`${base}/inner.html`, `${base}/frames/deep.html`, `${otherBase}/other.html`];
  for (let tries = 0; tries < 200; tries += 1) {
    const urls = framedContents.mainFrame.framesInSubtree.map((frame) => frame.url);
    if (loaded.every((url) => urls.includes(url))) break;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  const innerFrame = framedContents.mainFrame.frames.find((frame) => frame.url === `${base}/inner.html`);
  await innerFrame.runScriptInWindow("document.body.setAttribute('data-frame-live', 'yes')");
  const inlineFrame = framedContents.mainFrame.frames.find((frame) => frame.url === 'about:srcdoc');
  await inlineFrame.runScriptInWindow("document.body.setAttribute('data-inline-live', 'yes')");
  let failed = 0;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed += 1;
      console.error(`failed: ${name}: ${error.stack}`);
    }
  }
  window.destroy();
  framedWindow.destroy();
  otherServer.close();
  otherServer.closeAllConnections();
  server.close();
  server.closeAllConnections();
  fs.rmSync(folder, { recursive: true, force: true });
  process.exitCode = failed ? 1 : 0;
  app.quit();
});
