// Element geometry a page reads from the layout: computed sizes as used
// pixels, offset parents and offsets, scroll containers that scroll (each
// axis by its own overflow), and a line clamp's height.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  for (const page of ['index.html', 'boxes.html', 'flow.html', 'axes.html',
    'lines.html', 'clipped-body.html', 'type.html', 'insets.html',
    'tables.html', 'between.html', 'viewport.html', 'rtl.html']) {
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(
        'file://' + path.join(__dirname, 'pages', page), {});
    });
    console.log(await window.webContents.mainFrame.runScriptInWindow('run()'));
  }
  // The rtl page's list item has its marker on its right, none on its left.
  const item = await window.webContents.mainFrame.runScriptInWindow(
    'JSON.stringify(document.getElementById("item").getBoundingClientRect())');
  const { left, right, top, height } = JSON.parse(item);
  const image = await window.webContents.capturePage();
  const bytes = image.toBitmap();
  const { width } = image.getSize();
  const inked = (from, to) => {
    for (let y = Math.round(top); y < top + height; y++) {
      for (let x = Math.max(0, Math.round(from)); x < to; x++) {
        if (bytes[(y * width + x) * 4] < 128) return true;
      }
    }
    return false;
  };
  console.log(`marker of an rtl item: ${inked(right, right + 40)} ${inked(left - 40, left)}`);
  app.quit();
});
