// A hidden page's animation frames stop unless its preferences turn
// background throttling off, for its first document and the next ones. Prints "FAILED <name>: <why>" for each check
// that does not hold.
const { app, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const tick = () => new Promise((resolve) => setTimeout(resolve, 10));

// Counts the page's animation frames.
const kPage = 'data:text/html,<script>window.frameCount = 0;' +
  '(function count() { frameCount++; requestAnimationFrame(count); })();' +
  '</script>';

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whether the page's animation frames go on while its window is hidden.
async function framesRunWhileHidden(window) {
  const frame = window.webContents.mainFrame;
  const count = () => frame.runScriptInWindow('window.frameCount');
  window.showInactive();
  for (let i = 0; i < 100 && await count() <= 2; i++) await tick();
  window.hide();
  const before = await count();
  await pause(200);
  return await count() > before;
}

app.whenReady().then(async () => {
  const cases = [
    ['throttled', {}, false],
    ['not throttled', { backgroundThrottling: false }, true],
  ];
  try {
    for (const [name, webPreferences, runs] of cases) {
      const window = new WebPageWindow({ show: false, webPreferences });
      await load(window.webContents, kPage);
      expect(name, await framesRunWhileHidden(window), runs);
      // The next document keeps the preference.
      await load(window.webContents, kPage + '<p>next</p>');
      expect(`${name}, next document`, await framesRunWhileHidden(window),
             runs);
      window.destroy();
    }
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
