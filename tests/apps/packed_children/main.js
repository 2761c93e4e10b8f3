// Runs from app.tova: a page's preload and a utility child, both packed,
// require their neighbours and read files of the archive. Prints what each
// reported and exits 0; "FAILED <why>" and 1 otherwise.
const path = require('path');
const { app, ipc, utilityProcess, WebPageWindow } = require('vireo');

function fail(why) {
  console.log(`FAILED ${why}`);
  process.exit(1);
}

setTimeout(() => fail('no report from a child'), 20000).unref();

const reports = new Map();
function report(name, text) {
  reports.set(name, text);
  if (reports.size === 2) {
    for (const key of [...reports.keys()].sort()) {
      console.log(`${key} ${reports.get(key)}`);
    }
    app.quit();
  }
}

app.whenReady().then(() => {
  ipc.on('preload', (event, text) => report('preload', text));
  const window = new WebPageWindow({
    webPreferences: {
      preload: path.join(__dirname, 'preload.js'),
      sandbox: false,
      contextIsolation: true,
    },
  });
  window.webContents.loadPage('data:text/html,<p>page</p>', {});

  const child = utilityProcess.fork(path.join(__dirname, 'child.js'));
  child.on('message', ({ data }) => report('child', data));
  child.on('exit', (code) => {
    if (!reports.has('child')) {
      fail(`the child ended with ${code} before it reported`);
    }
  });
});
