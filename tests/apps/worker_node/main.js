// A page's dedicated worker gets Node.js only when the page's preferences ask
// for it. Prints one line per window: "<preferences>: <require> <process>".
const path = require('path');
const { app, WebPageWindow } = require('vireo');

const url = 'file://' + path.join(__dirname, 'pages', 'index.html');
const askWorker = (script) => `new Promise((resolve) => {
  const worker = new Worker('${script}');
  worker.onmessage = (event) => resolve(event.data);
  worker.onerror = (event) => resolve('error ' + event.message);
})`;

async function run(name, webPreferences, script = 'worker.js') {
  const window = new WebPageWindow({ show: false, webPreferences });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  const answer = await window.webContents.mainFrame.runScriptInWindow(askWorker(script));
  console.log(`${name}: ${answer}`);
  window.destroy();
}

app.on('window-all-closed', () => {});
app.whenReady().then(async () => {
  await run('default', {});
  await run('unsandboxed', { sandbox: false });
  await run('nodeIntegration', { nodeIntegration: true });
  await run('nodeIntegrationInWorker', { nodeIntegrationInWorker: true });
  await run('unhandled rejection', { nodeIntegrationInWorker: true },
            'rejecting_worker.js');
  app.quit();
});
