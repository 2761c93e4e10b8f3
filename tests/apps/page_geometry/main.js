// Element geometry a page reads from the layout: computed sizes as used
// pixels, offset parents and offsets, scroll containers that scroll (each
// axis by its own overflow), and a line clamp's height.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  for (const page of ['index.html', 'boxes.html', 'flow.html', 'axes.html',
    'lines.html', 'clipped-body.html', 'type.html',
    'insets.html']) {
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(
        'file://' + path.join(__dirname, 'pages', page), {});
    });
    console.log(await window.webContents.mainFrame.runScriptInWindow('run()'));
  }
  app.quit();
});
