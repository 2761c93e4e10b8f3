// Zoom and guests in real renderers, over one user-data directory
// (`main.js <userData> first|second`): zoom levels and factors from script
// reach the page's layout, its window and its pixels; a persistent
// session's per-host levels outlast the run, an in-memory one's do not;
// a guest attaches to an iframe of its embedder and follows its zoom.
// Prints "FAILED <name>: <why>" for each check that does not hold, then
// exits 1.
const path = require('path');
const { app, webContents, WebPageWindow } = require('vireo');
const { WebContents } = webContents;
const controls = process._linkedBinding('app_testing');
const registry = process._linkedBinding('guest_registry');

const [userData, phase] = process.argv.slice(2);
app.setPath('userData', userData);
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const near = (a, b) => Math.abs(a - b) < 1e-6;
const pageUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function load(contents, name) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(pageUrl(name), {});
  });
}

function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return '0x' + (((bytes[i + 3] << 24) | (bytes[i + 2] << 16) |
    (bytes[i + 1] << 8) | bytes[i]) >>> 0).toString(16).toUpperCase();
}

// What the page's window says once its pixel ratio reads `ratio` (and,
// given `resizes`, it heard that many resizes: they come at its next
// frame).
async function pageView(contents, ratio, resizes = 0) {
  let view = null;
  for (let i = 0; i < 200; i++) {
    view = await contents.mainFrame.runScriptInWindow(
      '[innerWidth, innerHeight, devicePixelRatio, window.resizes]');
    if (near(view[2], ratio) && view[3] >= resizes) return view;
    await wait(10);
  }
  return view;
}

function makeWindow(webPreferences = {}) {
  return new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true, webPreferences });
}

async function zoomFromScript() {
  const first = makeWindow();
  await load(first.webContents, 'box.html');
  const contents = first.webContents;
  contents.setZoomLevel(2);
  expect('level 2', [contents.getZoomLevel(), near(contents.getZoomFactor(),
    1.44)], [2, true]);
  // The page lays out at the zoom as a browser does.
  const [width, height, ratio, resizes] = await pageView(contents, 1.44, 1);
  expect('page at level 2', [width, height, near(ratio, 1.44), resizes],
    [556, 417, true, 1]);
  // Another window of the page shares the level.
  const second = makeWindow();
  await load(second.webContents, 'box.html');
  expect('shared level', second.webContents.getZoomLevel(), 2);
  second.destroy();

  // The page's box is 1.2 times larger at level 1: (125, 80) is inside.
  contents.setZoomFactor(1.2);
  await pageView(contents, 1.2);
  expect('capture at level 1', [near(contents.getZoomLevel(), 1),
    pixel(await contents.capturePage(), 125, 80)], [true, '0xFFFF0000']);
  contents.setZoomLevel(0);
  await pageView(contents, 1);
  expect('capture at level 0', pixel(await contents.capturePage(), 125, 80),
    '0xFFFFFFFF');
  first.destroy();

  // A default factor given at creation holds from the page's first
  // document on, and after each navigation.
  const preferred = makeWindow({ zoomFactor: 1.2 });
  await load(preferred.webContents, 'embedder.html');
  expect('default factor on the first document',
    near(preferred.webContents.getZoomLevel(), 1), true);
  expect('first document laid out at the factor',
    near((await pageView(preferred.webContents, 1.2))[2], 1.2), true);
  await load(preferred.webContents, 'guest.html');
  expect('default factor', near(preferred.webContents.getZoomLevel(), 1),
    true);
  preferred.destroy();
}

// Levels for the second run: the default session keeps its own, the
// in-memory one does not.
async function setLevelsToKeep() {
  const kept = makeWindow();
  await load(kept.webContents, 'box.html');
  kept.webContents.setZoomLevel(1);
  kept.destroy();
  const memory = makeWindow({ partition: 'zoom-memory' });
  await load(memory.webContents, 'box.html');
  memory.webContents.setZoomLevel(3);
  expect('in-memory level', memory.webContents.getZoomLevel(), 3);
  memory.destroy();
}

async function levelsKept() {
  const kept = makeWindow();
  await load(kept.webContents, 'box.html');
  expect('kept level', kept.webContents.getZoomLevel(), 1);
  expect('kept page', (await pageView(kept.webContents, 1.2))[2] > 1.19,
    true);
  kept.destroy();
  const memory = makeWindow({ partition: 'zoom-memory' });
  await load(memory.webContents, 'box.html');
  expect('in-memory level gone', memory.webContents.getZoomLevel(), 0);
  memory.destroy();
}

async function guests() {
  const window = makeWindow();
  const embedder = window.webContents;
  await load(embedder, 'embedder.html');
  const other = makeWindow();
  await load(other.webContents, 'guest.html');

  const guest = new WebContents({ webPreferences: { type: 'webview',
    embedder } });
  await load(guest, 'guest.html');
  let attached = 0;
  guest.on('did-attach', () => attached++);
  // Nothing that is not a frame of the embedder takes the guest.
  guest.attachToIframe('not a token');
  guest.attachToIframe('0123456789ABCDEF0123456789ABCDEF');
  guest.attachToIframe(other.webContents.mainFrame.frameToken);
  expect('no attachment', attached, 0);
  const frame = embedder.mainFrame.frames[0];
  guest.attachToIframe(frame.frameToken);
  expect('attached', attached, 1);

  // Its embedder owns it now, and its tools still open and close.
  const toolsOpened = new Promise((resolve) =>
    guest.once('devtools-opened', resolve));
  guest.openDevTools();
  await toolsOpened;
  expect('guest tools', [guest.isDevToolsOpened(),
    guest.devToolsWebContents !== null], [true, true]);
  guest.closeDevTools();
  expect('guest tools closed', guest.isDevToolsOpened(), false);

  // The embedder's per-host level reaches the guest.
  embedder.setZoomLevel(1);
  expect('guest follows', guest.getZoomLevel(), 1);
  embedder.setZoomLevel(0);

  // The guest's page opens windows; one without its opener gets no view.
  const views = () =>
    controls.journalEntries('content.CreateRenderWidgetHostView').length;
  const before = views();
  const opened = (features) => new Promise((resolve) => {
    guest.once('did-create-window', (event, contents) => resolve(contents));
    guest.mainFrame.runScriptInWindow(
      `window.open(${JSON.stringify(pageUrl('box.html'))}, '_blank',
        ${JSON.stringify(features)}); 0`, true);
  });
  await opened('');
  expect('view made', views(), before + 1);
  await opened('noopener');
  expect('no view without opener', views(), before + 1);

  // The registry's zoom option holds for the next page.
  registry.addGuest(7, embedder, guest, { zoomFactor: 1.5 });
  registry.addGuest(7, embedder, guest, {});
  registry.removeGuest(embedder, 8);
  await load(guest, 'box.html');
  expect('guest option', near(guest.getZoomFactor(), 1.5), true);
  registry.removeGuest(embedder, 7);
  // Arguments are counted from 0: the embedder, guest and options.
  const badArguments = [
    () => registry.addGuest(7, {}, guest, {}),
    () => registry.addGuest(7, embedder, 5, {}),
    () => registry.addGuest(7, embedder, guest, 'options'),
    () => registry.removeGuest(embedder, 'x'),
  ].map((call) => {
    try {
      call();
      return 'no error';
    } catch (error) {
      const index = /Argument (\d)/.exec(error.message);
      return error instanceof TypeError && index ? Number(index[1]) :
        String(error);
    }
  });
  expect('bad arguments', badArguments, [1, 2, 3, 1]);

  // A guest of an offscreen page paints offscreen; one of a window's does
  // not.
  expect('window guest on screen', guest.isOffscreen(), false);
  const offscreen = makeWindow({ offscreen: true });
  await load(offscreen.webContents, 'embedder.html');
  const drawn = new WebContents({ webPreferences: { type: 'webview',
    embedder: offscreen.webContents } });
  const painted = new Promise((resolve) => drawn.once('paint',
    (event, dirty, image) => resolve(image.isEmpty())));
  await load(drawn, 'box.html');
  expect('offscreen guest', [drawn.isOffscreen(), await painted],
    [true, false]);
  offscreen.destroy();

  // The guest goes with its embedder.
  window.destroy();
  await wait(50);
  expect('guest gone with embedder', guest.isDestroyed(), true);
  other.destroy();
}

app.whenReady().then(async () => {
  try {
    if (phase === 'second') {
      await levelsKept();
    } else {
      await zoomFromScript();
      await guests();
      await setLevelsToKeep();
    }
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
