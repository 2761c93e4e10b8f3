// A web window whose page uses `require` in its inline script and talks to
// the main script: a blocking send, a request and a one-way report, then
// echoes a message of the main script; then a sandboxed window whose
// preload sends. Prints what arrived and exits 0; "FAILED <why>" and 1
// otherwise.
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const pageUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);

function fail(why) {
  console.log(`FAILED ${why}`);
  process.exit(1);
}

// The watchdog of the test runner ends a hung app; this ends it sooner.
setTimeout(() => fail('no report from the page'), 20000).unref();

app.whenReady().then(() => {
  ipc.on('add', (event, a, b) => {
    event.returnValue = a + b;
  });
  ipc.handle('ask', (event, who) => `${who}: the main script`);
  ipc.on('report', (event, { runtimeId, ...report }) => {
    console.log(`report ${JSON.stringify(report)}`);
    // The renderer's id, then the page's context, the first one made.
    const processId = window.webContents.getProcessId();
    console.log(`runtime id ${runtimeId === `${processId}-1`}`);
    console.log(`sender ${event.sender === window.webContents}`);
    if (!window.webContents.send('from-main', 'hello')) {
      fail('the page is not there to hear');
    }
  });
  ipc.on('echo', (event, text) => {
    console.log(text);
    window.destroy();
    const sandboxed = new WebPageWindow({
      webPreferences: {
        sandbox: true,
        preload: path.join(__dirname, 'preload.js'),
      },
    });
    sandboxed.webContents.loadPage(pageUrl('sandboxed.html'), {});
  });
  ipc.on('preloaded', (event, ...types) => {
    console.log(`preloaded ${types.join(' ')}`);
    app.quit();
  });
  const window = new WebPageWindow({
    webPreferences: { nodeIntegration: true, contextIsolation: false },
  });
  window.webContents.loadPage(pageUrl('required.html'), {});
});
