// Opens the page named by the first argument in a hidden 800 x 600 window,
// captures it and writes the PNG to the second argument, then quits.
const fs = require('fs');
const { app, WebPageWindow } = require('vireo');

const [page, out] = process.argv.slice(-2);
app.whenReady().then(() => {
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true });
  window.webContents.once('did-finish-load', async () => {
    const image = await window.webContents.capturePage();
    fs.writeFileSync(out, image.toPNG());
    app.quit();
  });
  window.webContents.loadPage('file://' + page, {});
});
