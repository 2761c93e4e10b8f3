// Offscreen pages through real renderers: paint events with the page's
// pixels at the chosen rate, started and stopped, invalidated, resized with
// their window, and clicked; frame subscriptions of on-screen pages; and
// editing commands on a focused field. Prints "FAILED <name>: <why>" for each check
// that does not hold, then exits 1.
const path = require('path');
const { app, clipboard, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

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

// The ARGB colour at (x, y) of a native image.
function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return ((bytes[i + 3] << 24) | (bytes[i + 2] << 16) | (bytes[i + 1] << 8) |
    bytes[i]) >>> 0;
}
const hex = (value) => '0x' + value.toString(16).toUpperCase();
const colours = (image, points) =>
  points.map(([x, y]) => hex(pixel(image, x, y)));

// The next paint event with pixels.
function nextPaint(contents) {
  return new Promise((resolve) => {
    const listener = (event, dirty, image) => {
      if (image.isEmpty()) return;
      contents.off('paint', listener);
      resolve({ dirty, image });
    };
    contents.on('paint', listener);
  });
}

async function openOffscreen(width = 800, height = 600) {
  const window = new WebPageWindow({ show: false, width, height,
    useContentSize: true, webPreferences: { offscreen: true } });
  await load(window.webContents, 'box.html');
  return window;
}

async function paintChecks() {
  const window = await openOffscreen();
  const contents = window.webContents;
  expect('kind', [contents.getType(), contents.isOffscreen(),
    contents.isPainting(), contents.getFrameRate()],
  ['offscreen', true, true, 60]);
  const { dirty, image } = await nextPaint(contents);
  expect('paint size', [image.getSize(), dirty],
    [{ width: 800, height: 600 }, { x: 0, y: 0, width: 800, height: 600 }]);
  expect('paint pixels', colours(image, [[10, 20], [109, 69], [9, 20],
    [110, 70], [400, 300]]),
  ['0xFFFF0000', '0xFFFF0000', '0xFFFFFFFF', '0xFFFFFFFF', '0xFFFFFFFF']);

  const rates = [0, 1, 30, 240, 241, 2000000].map((rate) => {
    contents.setFrameRate(rate);
    return contents.getFrameRate();
  });
  expect('rates', rates, [1, 1, 30, 240, 240, 240]);
  let thrown = null;
  try {
    contents.setFrameRate('x');
  } catch (error) {
    thrown = error.constructor.name;
  }
  expect('a rate that is no number', [thrown, contents.getFrameRate()],
    ['TypeError', 240]);

  contents.setFrameRate(30);
  await load(contents, 'box.html');
  expect('navigation keeps the rate', contents.getFrameRate(), 30);

  // Stopped: no paint; invalidating delivers the last frame once.
  contents.stopPainting();
  let paints = [];
  const count = (event, dirty, image) => paints.push(image);
  contents.on('paint', count);
  await sleep(100);
  paints = [];
  await sleep(200);
  expect('no paint while stopped', [contents.isPainting(), paints.length],
    [false, 0]);
  contents.invalidate();
  expect('invalidate paints once', [paints.length,
    paints.length ? colours(paints[0], [[10, 20], [400, 300]]) : null],
  [1, ['0xFFFF0000', '0xFFFFFFFF']]);
  contents.startPainting();
  await sleep(300);
  expect('painting again', [contents.isPainting(), paints.length > 1],
    [true, true]);
  contents.off('paint', count);

  window.setContentSize(400, 300);
  for (let i = 0; i < 50; i++) {
    const { image } = await nextPaint(contents);
    if (image.getSize().width === 400) break;
  }
  const resized = await nextPaint(contents);
  expect('resized with the window', resized.image.getSize(),
    { width: 400, height: 300 });

  contents.sendInputEvent({ type: 'mouseDown', x: 240, y: 215, button: 'left',
    clickCount: 1 });
  contents.sendInputEvent({ type: 'mouseUp', x: 240, y: 215, button: 'left',
    clickCount: 1 });
  expect('a click reaches the page',
    await contents.mainFrame.runScriptInWindow('window.log'), ['click']);
  window.destroy();
}

async function onScreenChecks() {
  const window = new WebPageWindow({ show: false, width: 200, height: 100 });
  const contents = window.webContents;
  contents.setFrameRate(30);
  contents.startPainting();
  contents.invalidate();
  expect('on-screen contents', [contents.getType(), contents.isPainting(),
    contents.getFrameRate()], ['window', false, 0]);
  window.destroy();
}

async function subscriptionChecks() {
  const window = new WebPageWindow({ show: false, width: 300, height: 200,
    useContentSize: true });
  const contents = window.webContents;
  await load(contents, 'box.html');
  contents.endFrameSubscription();
  const thrown = [[], [true], [true, 'no function']].map((args) => {
    try {
      contents.beginFrameSubscription(...args);
      return null;
    } catch (error) {
      return error.constructor.name;
    }
  });
  expect('bad arguments', thrown, ['TypeError', 'TypeError', 'TypeError']);

  const first = [];
  contents.beginFrameSubscription((image, dirty) => first.push([image, dirty]));
  for (let i = 0; i < 100 && !first.length; i++) await sleep(20);
  expect('frames of the page', first.length ? [first[0][0].getSize(),
    first[0][1], colours(first[0][0], [[10, 20], [150, 150]])] : null,
  [{ width: 300, height: 200 }, { x: 0, y: 0, width: 300, height: 200 },
    ['0xFFFF0000', '0xFFFFFFFF']]);

  // A second subscription replaces the first; a navigation keeps it.
  const second = [];
  contents.beginFrameSubscription(true, (image) => second.push(image));
  first.length = 0;
  await load(contents, 'box.html');
  for (let i = 0; i < 100 && second.length < 2; i++) await sleep(20);
  expect('replaced and kept', [first.length, second.length >= 2], [0, true]);
  contents.endFrameSubscription();
  await sleep(100);
  second.length = 0;
  await sleep(200);
  expect('ended', second.length, 0);
  window.destroy();
}

async function editingChecks() {
  const window = new WebPageWindow({ show: false, width: 300, height: 100,
    useContentSize: true });
  const contents = window.webContents;
  await load(contents, 'field.html');
  const value = () => contents.mainFrame.runScriptInWindow(
    "document.getElementById('field').value");
  const send = (event) => contents.sendInputEvent(event);
  send({ type: 'mouseDown', x: 30, y: 30, button: 'left', clickCount: 1 });
  send({ type: 'mouseUp', x: 30, y: 30, button: 'left', clickCount: 1 });
  send({ type: 'char', keyCode: 'a' });
  send({ type: 'char', keyCode: 'b' });
  clipboard.writeText('before');
  // Nothing selected: a copy leaves the clipboard as it was.
  contents.copy();
  const steps = [[await value(), clipboard.readText()]];
  contents.selectAll();
  contents.cut();
  steps.push([await value(), clipboard.readText()]);
  contents.paste();
  steps.push([await value(), clipboard.readText()]);
  contents.undo();
  steps.push([await value()]);
  contents.redo();
  steps.push([await value()]);
  contents.selectAll();
  contents.replace('xyz');
  contents.insertText('!');
  steps.push([await value()]);
  contents.selectAll();
  contents.delete();
  contents.unselect();
  contents.replaceMisspelling('ok');
  steps.push([await value()]);
  expect('editing', steps, [['ab', 'before'], ['', 'ab'], ['ab', 'ab'], [''],
    ['ab'], ['xyz!'], ['ok']]);
  expect('input events', (await contents.mainFrame.runScriptInWindow(
    'window.log')).slice(0, 5), ['insertText a', 'insertText ab',
    'deleteByCut ', 'insertFromPaste ab', 'historyUndo ']);

  // Without a focused field a copy changes nothing.
  clipboard.writeText('kept');
  send({ type: 'mouseDown', x: 250, y: 80, button: 'left', clickCount: 1 });
  send({ type: 'mouseUp', x: 250, y: 80, button: 'left', clickCount: 1 });
  contents.copy();
  expect('no field focused', [await value(), clipboard.readText()],
    ['ok', 'kept']);
  window.destroy();
}

app.whenReady().then(async () => {
  for (const checks of [paintChecks, onScreenChecks, subscriptionChecks,
    editingChecks]) {
    try {
      await checks();
    } catch (error) {
      failures.push(`${checks.name}: ${error.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
