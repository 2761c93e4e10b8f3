// Exceptions that escape Node.js callbacks of a Node-integrated page and
// worker (timers, nextTick, I/O) are the page's uncaught errors: reported,
// heard by the window, and the renderer goes on.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, webPreferences: {
    nodeIntegration: true, nodeIntegrationInWorker: true,
    contextIsolation: false } });
  const contents = window.webContents;
  const logged = [];
  contents.on('page-console-log', (event) => {
    if (event.level === 'error') logged.push(event.message.split('\n')[0]);
  });
  let gone = false;
  contents.on('render-process-gone', () => { gone = true; });
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  const heard = await contents.mainFrame.runScriptInWindow(`new Promise((resolve) => {
    const heard = [];
    window.addEventListener('error', (event) => heard.push(event.message));
    setTimeout(() => { undefined.inTimer; }, 0);
    process.nextTick(() => { null.inTick; });
    require('fs').readFile('missing-file', () => { undefined.inIo; });
    const worker = new Worker('worker.js');
    worker.onerror = (event) => heard.push('worker: ' + event.message);
    worker.onmessage = (event) => setTimeout(() => resolve([...heard.sort(), event.data]), 100);
  })`);
  console.log(heard.join('\n'));
  console.log(`renderer gone: ${gone}`);
  console.log(`page runs: ${await contents.mainFrame.runScriptInWindow('1 + 1')}`);
  console.log(`reported: ${logged.filter((m) => m.startsWith('Uncaught')).length >= 3}`);
  app.quit();
});
