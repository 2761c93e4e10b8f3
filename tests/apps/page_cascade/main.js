// Layers, @supports, @container, registered custom properties, colour
// spaces and math in lengths as the page's
// computed style sees them and as the page is painted: each row gives
// its computed width and background, then the painted colours at x=45 and
// x=55 of its row (a 50px box shows there as "colour/white").
const path = require('path');
const { app, WebPageWindow } = require('vireo');

const kNames = { '0,128,0': 'green', '255,0,0': 'red', '0,0,255': 'blue',
  '255,255,255': 'white' };

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 400, height: 800 });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  const rows = await contents.mainFrame.runScriptInWindow('rows()');
  const image = await contents.capturePage();
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const colour = (x, y) => {
    const i = (y * width + x) * 4;
    const rgb = [bytes[i + 2], bytes[i + 1], bytes[i]].join(',');
    return kNames[rgb] || rgb;
  };
  for (const [id, computedWidth, background, top] of rows) {
    const y = Math.round(top) + 10;
    console.log(`${id}: ${computedWidth} ${background} painted ` +
      `${colour(45, y)}/${colour(55, y)}`);
  }
  console.log('colours: ' +
    await contents.mainFrame.runScriptInWindow('colours()'));
  console.log('relative colours: ' +
    await contents.mainFrame.runScriptInWindow('relatives()'));
  app.quit();
}).catch((error) => {
  console.error(error);
  process.exitCode = 1;
  app.quit();
});
