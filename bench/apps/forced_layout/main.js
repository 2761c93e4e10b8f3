// Opens the forced-layout page in a hidden window and prints what the page
// timed as "<name> <milliseconds>" lines: 1,000 geometry reads with no
// change between them, and 200 class changes each followed by a read; then
// the time per frame of 20 frames that each change one card's class, paint
// the page (a capture) and read the card's box, as a frame's callback, the
// frame's paint and the next task would. Then the shadow-tree page's
// class-change-then-read cycles in each of its cases.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});
const page = 'file://' + path.join(__dirname, 'pages', 'forced.html');
const shadowPage = 'file://' + path.join(__dirname, 'pages', 'shadow.html');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 1024, height: 768,
    useContentSize: true });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(page, {});
  });
  const title = window.webContents.getTitle();
  const found = /^reads ([\d.]+) cycles ([\d.]+)$/.exec(title);
  console.log(`reads ${found ? found[1] : -1}`);
  console.log(`cycles ${found ? found[2] : -1}`);
  const frame = window.webContents.mainFrame;
  const kFrames = 20;
  const start = process.hrtime.bigint();
  for (let i = 0; i < kFrames; i++) {
    await frame.runScriptInWindow(
      `document.querySelectorAll('.card')[${i * 11} % 300].classList.toggle('active')`);
    await window.webContents.capturePage();
    await frame.runScriptInWindow(
      `document.querySelectorAll('.card')[${i * 11} % 300].getBoundingClientRect().height`);
  }
  const perFrame = Number(process.hrtime.bigint() - start) / 1e6 / kFrames;
  console.log(`frames ${perFrame.toFixed(3)}`);
  for (const kind of ['none', 'own', 'adopted']) {
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(`${shadowPage}?${kind}`, {});
    });
    const shadow = /^\w+ ([\d.]+)$/.exec(window.webContents.getTitle());
    console.log(`shadow-${kind} ${shadow ? shadow[1] : -1}`);
  }
  window.destroy();
  app.exit(0);
});
