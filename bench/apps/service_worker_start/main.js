// Times, in one run: a stopped service worker's start for its scope until
// the start resolves, and a page's dedicated worker running the same
// script until its first message. Prints one line "<name> <milliseconds>"
// for each. The registration comes from the session test control.
const fs = require('fs');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
const control = process._linkedBinding('session_test');

app.on('window-all-closed', () => {});
const kStarts = 10;
const now = () => Number(process.hrtime.bigint()) / 1e6;
const tick = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

app.whenReady().then(async () => {
  const ses = session.fromPartition('');
  const workers = ses.serviceWorkers;
  const scope = 'http://bench.test/app/';
  const source = fs.readFileSync(path.join(__dirname, 'worker.js'), 'utf8');
  await control.registerServiceWorker(ses, scope, scope + 'worker.js', source);
  let total = 0;
  for (let i = 0; i < kStarts; ++i) {
    await workers.stopAllWorkers();
    const t0 = now();
    await workers.startWorkerForScope(scope);
    total += now() - t0;
  }
  console.log(`service-worker-start ${total / kStarts}`);

  const window = new WebPageWindow({ show: false });
  const loaded = new Promise((resolve) =>
    window.webContents.once('did-finish-load', resolve));
  window.webContents.loadPage(
      'file://' + path.join(__dirname, 'index.html'), {});
  await loaded;
  let title = '';
  for (let i = 0; i < 1000 && !title.startsWith('done'); ++i) {
    await tick(10);
    title = await window.webContents.mainFrame.runScriptInWindow(
        'document.title');
  }
  console.log(`dedicated-worker-first-message ${Number(title.slice(5))}`);
  window.destroy();
  app.exit(0);
});
