// Opens the page named by the first argument in a hidden window, prints it
// to a PDF written to the second argument, then quits. The milliseconds the
// printToPDF call took go to the third argument.
const fs = require('fs');
const { app, WebPageWindow } = require('vireo');

const [page, out, timing] = process.argv.slice(-3);
app.whenReady().then(() => {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  window.webContents.once('did-finish-load', async () => {
    const start = process.hrtime.bigint();
    const pdf = await window.webContents.printToPDF({});
    const millis = Number(process.hrtime.bigint() - start) / 1e6;
    fs.writeFileSync(out, pdf);
    fs.writeFileSync(timing, millis.toFixed(2));
    app.quit();
  });
  window.webContents.loadPage('file://' + page, {});
});
