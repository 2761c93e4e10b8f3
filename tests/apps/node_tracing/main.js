// Node's trace events record from the main script into Node's trace file
// and work in a Node-enabled page; a page's worker is refused them, as
// Node's workers are. The file goes to the folder in NODE_TRACING_DIR.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

process.chdir(process.env.NODE_TRACING_DIR);
const traceEvents = require('trace_events');
const tracing = traceEvents.createTracing({ categories: ['node.async_hooks'] });
tracing.enable();
console.log(`main: ${traceEvents.getEnabledCategories()}`);
console.log(`node: ${process.versions.node} ${process.versions.v8}`);

// Async hooks are on (the tracing category turns them on), and windows made
// inside promise reactions must not upset Node's async bookkeeping.
const { AsyncLocalStorage } = require('async_hooks');
const storage = new AsyncLocalStorage();

app.on('window-all-closed', () => {});
storage.run({ run: 1 }, () => app.whenReady().then(async () => {
  const window = new WebPageWindow({
    show: false,
    webPreferences: { nodeIntegration: true, nodeIntegrationInWorker: true,
                      contextIsolation: false, sandbox: false },
  });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  const frame = window.webContents.mainFrame;
  // The renderer traces apart from the browser process.
  console.log('page: ' + await frame.runScriptInWindow(`(() => {
    const traceEvents = require('trace_events');
    const tracing = traceEvents.createTracing({ categories: ['v8'] });
    tracing.enable();
    const categories = traceEvents.getEnabledCategories();
    tracing.disable();
    return categories;
  })()`));
  console.log('worker: ' + await frame.runScriptInWindow(`new Promise((resolve) => {
    const worker = new Worker('tracing_worker.js');
    worker.onmessage = (event) => resolve(event.data);
    worker.onerror = (event) => resolve('error ' + event.message);
  })`));
  window.destroy();
  setTimeout(() => {
    console.log(`store: ${storage.getStore().run}`);
    app.quit();
  }, 10);
}));
