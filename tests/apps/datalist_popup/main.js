// Datalist inputs through a real renderer: typed text shows the matching
// options in the window's suggestion popup, keys move and pick, a pick
// reaches the field with its events, and the popup goes with navigations;
// offscreen, the popup's rows show in the paint image. Prints each failed
// check and exits 1 when any failed.
const fs = require('fs');
const path = require('path');
const { app, WebPageWindow, webContents: { WebContents } } = require('vireo');
app.on('window-all-closed', () => {});

const testing = process._linkedBinding('datalist_test');
const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function load(contents, name) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', name), {});
  });
}

function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return ((bytes[i + 3] << 24) | (bytes[i + 2] << 16) | (bytes[i + 1] << 8) |
    bytes[i]) >>> 0;
}
const hex = (value) => '0x' + value.toString(16).toUpperCase();

function helpers(contents) {
  const { processId, routingId } = contents.mainFrame;
  const state = () => JSON.parse(testing.popupState(processId, routingId));
  // The popup's state once `test` holds of it, or the last one.
  const until = async (test) => {
    for (let i = 0; i < 200; ++i) {
      const now = state();
      if (test(now)) return now;
      await sleep(10);
    }
    return state();
  };
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  const click = async (id) => {
    const [x, y, width, height] = await run(`box('${id}')`);
    const at = { x: x + width / 2, y: y + height / 2, button: 'left',
      clickCount: 1 };
    contents.sendInputEvent({ type: 'mouseDown', ...at });
    contents.sendInputEvent({ type: 'mouseUp', ...at });
  };
  const type = (text) => {
    for (const ch of text) contents.sendInputEvent({ type: 'char', keyCode: ch });
  };
  const key = (keyCode) => contents.sendInputEvent({ type: 'keyDown', keyCode });
  return { state, until, run, click, type, key };
}

async function windowChecks() {
  const window = new WebPageWindow({ show: true, width: 400, height: 300,
    useContentSize: true });
  const contents = window.webContents;
  await load(contents, 'fields.html');
  const { state, until, run, click, type, key } = helpers(contents);
  const shown = (s) => s.shown;
  const hidden = (s) => !s.shown;

  await click('fruit');
  type('a');
  let now = await until(shown);
  expect('typed a', [now.values, now.labels, now.popupWidget],
    [['apple', 'apricot', 'banana'], ['', '', 'A yellow one'], true]);
  const [x, y, width, height] = await run("box('fruit')");
  expect('under the field', [now.bounds[0], now.bounds[1], now.bounds[3]],
    [x, y + height, 3 * 24 + 2]);
  expect('at least as wide as the field', now.bounds[2] >= width, true);

  // Up from nothing is the last row, Down from the last the first.
  key('Up');
  expect('up', (await until((s) => s.selected === 2)).selected, 2);
  key('Down');
  key('Down');
  expect('down twice', (await until((s) => s.selected === 1)).selected, 1);
  await run('heard = []; 0');
  key('Enter');
  await until(hidden);
  await sleep(50);
  expect('picked', await run('heard'),
    ['fruit:input:apricot', 'fruit:change:apricot']);

  // The arrow shows the list again; text that matches nothing hides it.
  key('Down');
  now = await until(shown);
  expect('arrow shows', now.values, ['apricot']);
  type('x');
  now = await until(hidden);
  expect('no match hides', now.shown, false);

  // Escape hides; a pick made as soon as the list shows still arrives.
  await run("document.getElementById('fruit').value = ''; heard = []; 0");
  type('b');
  await until(shown);
  key('Escape');
  expect('escape', (await until(hidden)).shown, false);
  key('Down');
  await until(shown);
  key('Down');
  key('Enter');
  await until(hidden);
  await sleep(50);
  expect('pick at once', (await run('heard')).slice(-2),
    ['fruit:input:banana', 'fruit:change:banana']);

  // The arrow shows whatever the caret: here all of the text is selected.
  await run("document.getElementById('fruit').value = 'ap'; 0");
  contents.selectAll();
  key('Down');
  now = await until((s) => s.shown && s.values.length === 2);
  expect('arrow with the text selected', now.values, ['apple', 'apricot']);
  key('Escape');
  await until(hidden);
  await run("document.getElementById('fruit').setSelectionRange(1, 1); 0");
  key('Down');
  now = await until((s) => s.shown && s.values.length === 2);
  expect('arrow with the caret mid-text', now.values, ['apple', 'apricot']);
  key('Escape');
  await until(hidden);

  // 1024 characters may show, 1025 may not.
  await click('long');
  await run("document.getElementById('long').value = 'a'.repeat(1023); 0");
  type('a');
  now = await until(shown);
  expect('1024 shows', [now.shown, now.values.map((v) => v.length)],
    [true, [1024]]);
  type('a');
  expect('1025 hides', (await until(hidden)).shown, false);

  // A field the user focuses shows its list, at most 512 of it.
  await click('many');
  now = await until((s) => s.shown && s.values.length > 1);
  expect('600 send 512', [now.values.length, now.values[511]],
    [512, 'item 511']);

  // Near the bottom it goes above the field.
  await click('low');
  type('c');
  now = await until((s) => s.shown && s.values[0] === 'cherry');
  const low = await run("box('low')");
  expect('above', [now.values, now.bounds[1], now.bounds[3]],
    [['cherry'], low[1] - 26, 26]);

  // A frame of the page loading a document leaves the list where it is.
  const framed = new Promise((resolve) =>
    contents.once('did-frame-finish-load', (event, isMainFrame) =>
      resolve(isMainFrame)));
  await run("const f = document.createElement('iframe'); f.src = 'other.html';" +
    ' f.style.height = "5px"; document.body.appendChild(f); 0');
  expect('a frame loaded', await framed, false);
  await sleep(50);
  expect('a frame\'s load keeps it', state().shown, true);

  await load(contents, 'other.html');
  expect('navigation hides', (await until(hidden)).shown, false);
  window.close();
}

// Closing the contents hides its list before anything else hears of it.
async function closeChecks() {
  const window = new WebPageWindow({ show: true, width: 400, height: 300,
    useContentSize: true });
  const contents = window.webContents;
  await load(contents, 'fields.html');
  const { state, until, click, type } = helpers(contents);
  await click('fruit');
  type('a');
  expect('shown before closing', (await until((s) => s.shown)).shown, true);
  const atClose = new Promise((resolve) =>
    contents.once('close', () => resolve(state().shown)));
  contents.close();
  expect('closing hides', await atClose, false);
  for (let i = 0; i < 100 && !window.isDestroyed(); ++i) await sleep(10);
  if (!window.isDestroyed()) window.destroy();
}

async function offscreenChecks() {
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true, webPreferences: { offscreen: true } });
  const contents = window.webContents;
  await load(contents, 'fields.html');
  const { until, click, type, key } = helpers(contents);
  await click('fruit');
  type('a');
  let now = await until((s) => s.shown);
  expect('offscreen shows', now.shown, true);
  key('Down');
  now = await until((s) => s.selected === 0);
  expect('bitmap size', [now.bitmapWidth, now.bitmapHeight],
    [now.bounds[2], now.bounds[3]]);
  const [px, py] = now.bounds;
  const image = await new Promise((resolve) => {
    const listener = (event, dirty, painted) => {
      if (painted.isEmpty()) return;
      contents.off('paint', listener);
      resolve(painted);
    };
    contents.on('paint', listener);
    contents.invalidate();
  });
  expect('rows in the paint', [hex(pixel(image, px, py)),
    hex(pixel(image, px + 2, py + 2)), hex(pixel(image, px + 2, py + 30))],
  ['0xFF747775', '0xFFD3E3FD', '0xFFFFFFFF']);
  window.close();
}

// Offscreen with shared textures: the popup paints textures of its own,
// of the popup widget type, whose content rectangle is where it shows.
async function sharedTextureChecks() {
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true, webPreferences: { offscreen: { useSharedTexture: true } } });
  const contents = window.webContents;
  const popups = [];
  contents.on('paint', (event, dirty) => {
    const { texture } = event;
    if (!texture) return;
    const info = texture.textureInfo;
    if (info.widgetType !== 'popup') {
      texture.release();
      return;
    }
    // The pixels as painted: the border, then the first row selected.
    const fd = Number(info.sharedTextureHandle.readBigUInt64LE(0));
    const bytes = Buffer.alloc(info.codedSize.width * 4 * 3);
    fs.readSync(fd, bytes, 0, bytes.length, 0);
    const at = (x, y) => hex(bytes.readUInt32LE((y * info.codedSize.width + x) * 4));
    popups.push({ dirty, info, pixels: [at(0, 0), at(2, 2)] });
    texture.release();
  });
  await load(contents, 'fields.html');
  const { until, click, type, key } = helpers(contents);
  await click('fruit');
  type('a');
  await until((s) => s.shown);
  key('Down');
  const now = await until((s) => s.selected === 0);
  for (let i = 0; i < 200 && !popups.some((p) => p.pixels[1] === '0xFFD3E3FD'); i++) {
    await sleep(10);
  }
  const last = popups[popups.length - 1];
  const bounds = { x: now.bounds[0], y: now.bounds[1], width: now.bounds[2],
    height: now.bounds[3] };
  expect('popup textures', last && [last.info.widgetType, last.info.contentRect,
    last.info.codedSize, last.dirty, last.pixels],
  ['popup', bounds, { width: bounds.width, height: bounds.height }, bounds,
    ['0xFF747775', '0xFFD3E3FD']]);
  window.close();
}

// A field in an iframe of another renderer: a click through the window
// focuses it, typing shows its list, and the popup sits under the field
// where the iframe shows it in the window.
async function frameChecks() {
  const window = new WebPageWindow({ show: true, width: 400, height: 300,
    useContentSize: true });
  const contents = window.webContents;
  await load(contents, 'framed.html');
  const frame = contents.mainFrame.frames[0];
  const run = (code) => frame.runScriptInWindow(code);
  for (let i = 0; i < 200 && !(await run('typeof box === "function"')
    .catch(() => false)); i++) {
    await sleep(10);
  }
  const [x, y, width, height] = await run("box('fruit')");
  // The iframe shows at (60, 40).
  const at = { x: 60 + x + 5, y: 40 + y + 5, button: 'left', clickCount: 1 };
  for (let i = 0; i < 100 && await run('document.activeElement.id') !== 'fruit';
    i++) {
    contents.sendInputEvent({ type: 'mouseDown', ...at });
    contents.sendInputEvent({ type: 'mouseUp', ...at });
    await sleep(20);
  }
  for (const ch of 'a') contents.sendInputEvent({ type: 'char', keyCode: ch });
  const state = () => JSON.parse(testing.popupState(frame.processId, frame.routingId));
  let now = state();
  for (let i = 0; i < 200 && !now.shown; i++) {
    await sleep(10);
    now = state();
  }
  expect('the framed field\'s list', [now.shown, now.values], [true, ['apple', 'apricot']]);
  expect('under the field where the window shows it',
    [now.bounds[0], now.bounds[1], now.bounds[3]], [60 + x, 40 + y + height, 2 * 24 + 2]);
  expect('as wide as the field at least', now.bounds[2] >= width, true);
  window.close();
}

// A guest's field: its popup shows in the embedder's window, under the
// field where the guest's frame shows it.
async function guestChecks() {
  const window = new WebPageWindow({ show: true, width: 400, height: 300,
    useContentSize: true });
  const embedder = window.webContents;
  await load(embedder, 'host.html');
  const guest = new WebContents({ webPreferences: { type: 'webview', embedder } });
  await load(guest, 'fields.html');
  guest.attachToIframe(embedder.mainFrame.frames[0].frameToken);
  // The embedder's page tells where its iframe shows before it answers.
  await embedder.mainFrame.runScriptInWindow('0');
  const run = (code) => guest.mainFrame.runScriptInWindow(code);
  const [x, y, , height] = await run("box('fruit')");
  await run("document.getElementById('fruit').focus(); 0");
  guest.sendInputEvent({ type: 'char', keyCode: 'a' });
  const { processId, routingId } = guest.mainFrame;
  const state = () => JSON.parse(testing.popupState(processId, routingId));
  let now = state();
  for (let i = 0; i < 200 && !now.shown; i++) {
    await sleep(10);
    now = state();
  }
  // The guest's frame shows at (60, 40).
  expect('a guest\'s list in its embedder\'s window',
    [now.shown, now.bounds[0], now.bounds[1]], [true, 60 + x, 40 + y + height]);
  guest.destroy();
  window.close();
}

app.whenReady().then(async () => {
  try {
    await windowChecks();
    await closeChecks();
    await offscreenChecks();
    await sharedTextureChecks();
    await frameChecks();
    await guestChecks();
  } catch (error) {
    failures.push(`threw: ${error && error.stack}`);
  }
  for (const failure of failures) console.error(`failed: ${failure}`);
  process.exit(failures.length ? 1 : 0);
});
