// IndexedDB in a dedicated worker, in a real renderer: the worker's
// databases are its page's (a record written by one is read by the other),
// a worker's upgrade sends the page versionchange, and a data: worker has
// none. Prints "FAILED <name>: <why>" for each check that does not hold,
// then exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const kExpected = {
  workerWrote: 'written',
  pageReads: ['from worker', [1, 2], true, 'worker file'],
  workerReads: 'from page',
  workerUpgrades: [2, ['more', 'things']],
  pageHeard: [[1, 2]],
  workerLists: [['shared', 2]],
  workerErrors: ['DataCloneError', 'function', true],
  pageUpgrades: 3,
  workerHeard: [[2, 3]],
  opaqueWorker: 'SecurityError',
};

async function main() {
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition: 'worker-indexed-db' } });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'page.html'), {});
  });
  let results = null;
  for (let i = 0; i < 1000 && !results; i++) {
    results = await contents.mainFrame.runScriptInWindow(
      'window.done ? window.results : null');
    if (!results) await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const failures = [];
  if (!results) failures.push('page: never finished');
  else if (results.failed) failures.push(`page: ${results.failed}`);
  for (const [name, expected] of Object.entries(kExpected)) {
    const actual = JSON.stringify(results && results[name]);
    if (actual !== JSON.stringify(expected)) {
      failures.push(`${name}: ${actual}, expected ${JSON.stringify(expected)}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  window.destroy();
  app.exit(failures.length ? 1 : 0);
}
app.whenReady().then(main);
