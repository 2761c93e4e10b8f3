// Element geometry a page reads from the layout: computed sizes as used
// pixels, offset parents and offsets, and scroll containers that scroll.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  for (const page of ['index.html', 'boxes.html', 'flow.html', 'rtl.html']) {
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(
        'file://' + path.join(__dirname, 'pages', page), {});
    });
    console.log(await window.webContents.mainFrame.runScriptInWindow('run()'));
  }
  app.quit();
});
