// Times, in one run: a loopback page's load until its DOM is ready with
// one extension content script changing it, against the same change made
// by a preload script (what an application would use instead). Prints one
// line "<name> <milliseconds>" for each, the mean of several loads.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});
const kLoads = 20;
const now = () => Number(process.hrtime.bigint()) / 1e6;

function makeWindow(webPreferences) {
  const window = new WebPageWindow({ show: false, webPreferences });
  const load = (url) => new Promise((resolve) => {
    window.webContents.once('dom-ready', resolve);
    window.webContents.loadPage(url, {});
  });
  const changed = () => window.webContents.mainFrame.runScriptInWindow(
    "document.body.getAttribute('data-changed')");
  return { window, load, changed, total: 0 };
}

// The two kinds of load take turns, so both meet the same machine.
async function timeLoads(url, pages) {
  for (const page of pages) await page.load(url);
  for (let i = 0; i < kLoads; ++i) {
    for (const page of pages) {
      const t0 = now();
      await page.load(url);
      page.total += now() - t0;
    }
  }
}

app.whenReady().then(async () => {
  const server = http.createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html');
    res.end('<!doctype html><html><body><p>page</p></body></html>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/page`;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'content-bench-'));
  fs.writeFileSync(path.join(folder, 'manifest.json'), JSON.stringify({
    manifest_version: 3, name: 'bench', version: '1.0',
    content_scripts: [{ matches: ['http://127.0.0.1/*'], js: ['change.js'],
      run_at: 'document_start' }],
  }));
  fs.writeFileSync(path.join(folder, 'change.js'),
    "document.body.setAttribute('data-changed', 'content');");
  await session.fromPartition('persist:bench').extensions
    .loadExtension(folder);
  const content = makeWindow({ partition: 'persist:bench' });
  const preload = makeWindow({ partition: 'persist:plain',
    preload: path.join(__dirname, 'preload.js') });
  await timeLoads(url, [content, preload]);
  // A load that did not change the page has no time.
  for (const [name, page, expected] of [
    ['content-script-dom-ready', content, 'content'],
    ['preload-script-dom-ready', preload, 'preload']]) {
    const time = await page.changed() === expected ? page.total / kLoads : -1;
    console.log(`${name} ${time}`);
    page.window.destroy();
  }
  fs.rmSync(folder, { recursive: true, force: true });
  server.close();
  app.exit(0);
});
