// Scripts a page inserts or writes, as web code (script loaders, chunk
// loaders, old write-based snippets) expects them to run. Lines come
// sorted: those that depend on order say so themselves.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  console.log(await window.webContents.mainFrame.runScriptInWindow(
    'new Promise((resolve) => { const wait = () => (window.done ? resolve(window.done) : setTimeout(wait, 10)); wait(); })'));
  app.quit();
});
