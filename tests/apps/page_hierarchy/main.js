// Insertions that would put a node inside itself and custom element names
// the standard refuses fail as it says, and errors the document raises are
// the page's own DOMExceptions.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  console.log(await window.webContents.mainFrame.runScriptInWindow('run()'));
  app.quit();
});
