// Times, in one run: a small function run in a loopback page's top frame
// by an extension's background page through scripting.executeScript,
// against the main script running the same function with
// mainFrame.runScriptInWindow. Prints one line "<name> <milliseconds>" for
// each, the mean round trip of several calls (-1 when a call answered
// wrongly).
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session, webContents, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});
const kCalls = 200;
const kRounds = 5;
const now = () => Number(process.hrtime.bigint()) / 1e6;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kFunction = '(a, b) => a + b + document.body.childNodes.length';

app.whenReady().then(async () => {
  const server = http.createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html');
    res.end('<!doctype html><html><body><p>page</p></body></html>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'inject-bench-'));
  fs.writeFileSync(path.join(folder, 'manifest.json'), JSON.stringify({
    manifest_version: 3, name: 'bench', version: '1.0',
    permissions: ['scripting'], host_permissions: ['http://127.0.0.1/*'],
    background: { scripts: ['bg.js'] },
  }));
  fs.writeFileSync(path.join(folder, 'bg.js'), `
    globalThis.timeCalls = async (tabId, calls) => {
      const t0 = Date.now();
      let last;
      for (let i = 0; i < calls; ++i) {
        last = await vireo.scripting.executeScript({ target: { tabId },
          func: ${kFunction}, args: [1, 2] });
      }
      return [Date.now() - t0, last[0].result];
    };`);
  const extension = await session.fromPartition('persist:bench').extensions
    .loadExtension(folder);
  // The background page's contents come before its script has run.
  let background = null;
  for (let i = 0; i < 500; ++i) {
    background = webContents.getAllWebContents().find((each) =>
      each.getType() === 'backgroundPage' &&
      each.getURL().startsWith(extension.url));
    if (background && await background.mainFrame.runScriptInWindow(
      "typeof timeCalls === 'function'").catch(() => false)) {
      break;
    }
    background = null;
    await sleep(10);
  }
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition: 'persist:bench' } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      `http://127.0.0.1:${server.address().port}/page`, {});
  });
  const frame = window.webContents.mainFrame;
  const tab = window.webContents.id;
  let injected = 0;
  let direct = 0;
  let right = Boolean(background);
  // The two kinds take turns, so both meet the same machine.
  for (let round = 0; round < kRounds && right; ++round) {
    const [ms, value] = await background.mainFrame.runScriptInWindow(
      `timeCalls(${tab}, ${kCalls})`);
    injected += ms;
    right = right && value === 4;
    const t0 = now();
    let last;
    for (let i = 0; i < kCalls; ++i) {
      last = await frame.runScriptInWindow(`(${kFunction})(1, 2)`);
    }
    direct += now() - t0;
    right = right && last === 4;
  }
  const calls = kCalls * kRounds;
  console.log(`scripting-execute-round-trip ${right ? injected / calls : -1}`);
  console.log(`run-script-in-window-round-trip ${right ? direct / calls : -1}`);
  window.destroy();
  fs.rmSync(folder, { recursive: true, force: true });
  server.close();
  app.exit(0);
});
