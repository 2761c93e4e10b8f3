// Document lists and facts, tables, selects and element attributes as
// everyday web code reads them.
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
