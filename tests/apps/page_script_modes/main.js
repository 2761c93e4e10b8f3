// Execution modes of isolated-world runs started by a preload while the
// document loads: at once, in a task, and in a task that holds the load
// event. Prints "FAILED <name>: <why>" for each check that does not hold,
// then exits 1.
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

app.whenReady().then(async () => {
  try {
    const report = new Promise((resolve) =>
      ipc.once('modes-report', (event, value) => resolve(value)));
    const window = new WebPageWindow({ show: false, webPreferences: {
      preload: path.join(__dirname, 'preload.js'), contextIsolation: true,
      sandbox: false } });
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'plain.html'), {});
    expect('modes', await report,
      { values: ['now', 'later', 'held'], heldAtLoad: true, sawNow: true });
    window.destroy();
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
