// CSS transitions and animations and script animations as a page's
// scripts see them (computed values during the run, their events in
// order) and as the page is painted mid-transition. Prints one line per
// row.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    webPreferences: { backgroundThrottling: false,
      preload: path.join(__dirname, 'preload.js') } });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  for (const row of ['transition', 'cancelledByDisplayNone', 'iterations',
    'fillModes', 'scriptAnimation', 'bootstrapFade', 'enterFrames', 'inlineByReads', 'reversed', 'zeroDuration',
    'playStateAndCancel', 'valuesBetween', 'scriptControls', 'otherWorld',
    'paintMid']) {
    const got = await contents.mainFrame.runScriptInWindow(`rows.${row}()`)
      .catch((error) => `threw ${error.message}`);
    console.log(`${row}: ${JSON.stringify(got)}`);
  }
  // The painted box mid-transition: neither its first colour nor its last.
  const image = await contents.capturePage();
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (120 * width + 20) * 4;
  const [r, g, b] = [bytes[i + 2], bytes[i + 1], bytes[i]];
  console.log(`painted: ${r > 0 && r < 255 && b > 0 && b < 255 && g === 0 ? 'between' : [r, g, b]}`);
  // A hidden page has no frames: its transition's events wait until it
  // is shown again.
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const hidden = new WebPageWindow({ show: false, width: 200, height: 100 });
  const hiddenContents = hidden.webContents;
  await new Promise((resolve) => {
    hiddenContents.once('did-finish-load', resolve);
    hiddenContents.loadPage('file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  const later = (script) => hiddenContents.mainFrame.runScriptInWindow(script);
  hidden.showInactive();
  await later('new Promise((resolve) => requestAnimationFrame(() => resolve()))');
  hidden.hide();
  for (let i = 0; i < 200 && (await later('document.visibilityState')) !== 'hidden'; i++) {
    await pause(10);
  }
  await later(`getComputedStyle(document.getElementById('later')).opacity;
    document.getElementById('later').classList.add('off')`);
  await pause(200);
  const whileHidden = await later('laterEvents.length');
  hidden.showInactive();
  for (let i = 0; i < 200 && (await later('laterEvents.length')) < 3; i++) await pause(10);
  console.log(`hidden: ${whileHidden} then ${JSON.stringify(await later('laterEvents'))}`);
  app.quit();
}).catch((error) => {
  console.error(error);
  process.exitCode = 1;
  app.quit();
});
