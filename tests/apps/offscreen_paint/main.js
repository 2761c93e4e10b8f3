// Offscreen pages through real renderers: paint events with the page's
// pixels at the chosen rate, started and stopped, invalidated, resized with
// their window, and clicked, painting only what changed and sending only
// that across; shared textures and their pool; transparent pages;
// frame subscriptions of on-screen pages; and editing commands on a focused
// field and on editable content. Prints "FAILED <name>: <why>" for each
// check that does not hold, then exits 1.
const fs = require('fs');
const path = require('path');
const v8 = require('v8');
const vm = require('vm');
const { app, BaseWindow, clipboard, webContents, WebContentsView,
  WebPageWindow } = require('vireo');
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
  const count = (event, dirty, image) => paints.push({ dirty, image });
  contents.on('paint', count);
  await sleep(100);
  paints = [];
  await sleep(200);
  expect('no paint while stopped', [contents.isPainting(), paints.length],
    [false, 0]);
  contents.invalidate();
  expect('invalidate paints once', [paints.length,
    paints.length ? colours(paints[0].image, [[10, 20], [400, 300]]) : null],
  [1, ['0xFFFF0000', '0xFFFFFFFF']]);
  // Restarted: one whole frame, then nothing while the page stays as it is.
  paints = [];
  contents.startPainting();
  await sleep(300);
  expect('painting again', [contents.isPainting(), paints.length,
    paints.length ? paints[0].dirty : null],
  [true, 1, { x: 0, y: 0, width: 800, height: 600 }]);

  // Each change paints only what it changed.
  const changes = [
    ['a colour', "box.style.background = 'blue'", { x: 10, y: 20, width: 100,
      height: 50 }, [[10, 20], '0xFF0000FF']],
    ['a move', "box.style.left = '30px'", { x: 10, y: 20, width: 120,
      height: 50 }, [[10, 20], '0xFFFFFFFF']],
    ['a new box', "const added = document.createElement('div'); " +
      "added.style.cssText = 'position: absolute; left: 500px; top: 400px; " +
      "width: 20px; height: 10px; background: lime'; " +
      'document.body.appendChild(added)', { x: 500, y: 400, width: 20,
      height: 10 }, [[505, 405], '0xFF00FF00']],
  ];
  for (const [name, script, rect, [[x, y], colour]] of changes) {
    await sleep(100);
    paints = [];
    await contents.mainFrame.runScriptInWindow(
      `{ const box = document.getElementById('box'); ${script}; }`);
    for (let i = 0; i < 50 && !paints.length; i++) await sleep(20);
    await sleep(100);
    expect(`damage of ${name}`, paints.map(({ dirty, image }) =>
      [dirty, image.getSize().width, hex(pixel(image, x, y))]),
    [[rect, 800, colour]]);
  }
  contents.off('paint', count);

  window.setContentSize(400, 300);
  let resized = null;
  for (let i = 0; i < 50; i++) {
    resized = await nextPaint(contents);
    if (resized.image.getSize().width === 400) break;
  }
  expect('resized with the window', [resized.image.getSize(), resized.dirty],
    [{ width: 400, height: 300 }, { x: 0, y: 0, width: 400, height: 300 }]);

  contents.sendInputEvent({ type: 'mouseDown', x: 240, y: 215, button: 'left',
    clickCount: 1 });
  contents.sendInputEvent({ type: 'mouseUp', x: 240, y: 215, button: 'left',
    clickCount: 1 });
  expect('a click reaches the page',
    await contents.mainFrame.runScriptInWindow('window.log'), ['click']);
  window.destroy();
}

// A transparent offscreen page shows alpha 0 where it paints no background
// of its own; its own background stays.
async function transparentChecks() {
  const window = new WebPageWindow({ show: false, width: 300, height: 200,
    useContentSize: true, transparent: true,
    webPreferences: { offscreen: true } });
  const contents = window.webContents;
  await load(contents, 'box.html');
  let { image } = await nextPaint(contents);
  expect('transparent page', colours(image, [[10, 20], [150, 150]]),
    ['0xFFFF0000', '0x0']);
  await contents.mainFrame.runScriptInWindow(
    "document.documentElement.style.background = 'white'");
  ({ image } = await nextPaint(contents));
  expect('its own background', colours(image, [[10, 20], [150, 150]]),
    ['0xFFFF0000', '0xFFFFFFFF']);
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

  // A second subscription replaces the first; a navigation keeps it. Only
  // the changed part comes, and nothing while the page stays as it is.
  const second = [];
  contents.beginFrameSubscription(true, (image, dirty) =>
    second.push({ image, dirty }));
  first.length = 0;
  await load(contents, 'box.html');
  for (let i = 0; i < 100 && !second.length; i++) await sleep(20);
  await sleep(200);
  expect('replaced and kept', [first.length, second.length,
    second.length ? second[0].dirty : null],
  [0, 1, { x: 0, y: 0, width: 300, height: 200 }]);
  second.length = 0;
  await contents.mainFrame.runScriptInWindow(
    "document.getElementById('box').style.background = 'blue'");
  for (let i = 0; i < 100 && !second.length; i++) await sleep(20);
  await sleep(100);
  expect('only the dirty part', second.map(({ image, dirty }) =>
    [image.getSize(), dirty, colours(image, [[0, 0], [99, 49]])]),
  [[{ width: 100, height: 50 }, { x: 10, y: 20, width: 100, height: 50 },
    ['0xFF0000FF', '0xFF0000FF']]]);
  // An invalidated window presents the whole page once.
  second.length = 0;
  contents.invalidate();
  for (let i = 0; i < 100 && !second.length; i++) await sleep(20);
  await sleep(100);
  expect('invalidated on screen', second.map(({ image, dirty }) =>
    [image.getSize(), dirty]), [[{ width: 300, height: 200 },
    { x: 0, y: 0, width: 300, height: 200 }]]);
  contents.endFrameSubscription();
  await contents.mainFrame.runScriptInWindow(
    "document.getElementById('box').style.background = 'red'");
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

// The same commands on editable content act on the page's selection in it.
async function editableChecks() {
  const window = new WebPageWindow({ show: false, width: 300, height: 100,
    useContentSize: true });
  const contents = window.webContents;
  await load(contents, 'editable.html');
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  const state = () => run("[document.getElementById('host').textContent, " +
    'document.getSelection().toString(), document.activeElement.id]');
  contents.sendInputEvent({ type: 'mouseDown', x: 30, y: 30, button: 'left',
    clickCount: 1 });
  contents.sendInputEvent({ type: 'mouseUp', x: 30, y: 30, button: 'left',
    clickCount: 1 });
  contents.sendInputEvent({ type: 'char', keyCode: 'X' });
  clipboard.writeText('before');
  const steps = [[...await state(), clipboard.readText()]];
  contents.selectAll();
  steps.push(await state());
  contents.copy();
  contents.cut();
  steps.push([...await state(), clipboard.readText()]);
  contents.paste();
  contents.undo();
  steps.push(await state());
  contents.redo();
  steps.push(await state());
  await run("document.getElementById('host').innerHTML = " +
    "'one <b id=bold>two</b>X'; document.getSelection().selectAllChildren(" +
    "document.getElementById('bold'))");
  contents.replace('2');
  steps.push(await state());
  await run("document.getSelection().collapse(" +
    "document.getElementById('host').firstChild, 0)");
  contents.delete();
  contents.insertText('N');
  steps.push(await state());
  // A selection from one text node into another.
  await run("document.getElementById('host').innerHTML = " +
    "'one <b id=bold>two</b>X'; document.getSelection().setBaseAndExtent(" +
    "document.getElementById('host').firstChild, 1, " +
    "document.getElementById('bold').firstChild, 2)");
  contents.cut();
  steps.push([...await state(), clipboard.readText()]);
  expect('editable content', steps, [
    ['one twoX', '', 'host', 'before'], ['one twoX', 'one twoX', 'host'],
    ['', '', 'host', 'one twoX'], ['', '', 'host'], ['one twoX', '', 'host'],
    ['one 2X', '', 'host'], ['Nne 2X', '', 'host'],
    ['ooX', '', 'host', 'ne tw']]);
  expect('editable input events', await run('window.log'), [
    'insertText one twoX', 'deleteByCut ', 'insertFromPaste one twoX',
    'historyUndo ', 'historyRedo one twoX', 'insertReplacementText one 2X',
    'deleteContentForward ne 2X', 'insertText Nne 2X', 'deleteByCut ooX']);
  window.destroy();
}

const controls = process._linkedBinding('contents_test');

// A small change sends only its own pixels; the paint still has the whole.
async function partialChecks() {
  const window = await openOffscreen();
  const contents = window.webContents;
  await nextPaint(contents);
  await sleep(100);
  const before = controls.surfaceBytesReceived();
  const painted = nextPaint(contents);
  await contents.mainFrame.runScriptInWindow(
    "document.getElementById('box').style.background = 'blue'");
  const { dirty, image } = await painted;
  const crossed = controls.surfaceBytesReceived() - before;
  expect('a small change', [dirty, image.getSize(),
    colours(image, [[10, 20], [400, 300]])],
  [{ x: 10, y: 20, width: 100, height: 50 }, { width: 800, height: 600 },
    ['0xFF0000FF', '0xFFFFFFFF']]);
  // A whole frame is 1,920,000 bytes; the box 20,000.
  expect('bytes crossing', crossed, 20000);
  window.destroy();
}

function openTextures(width = 200, height = 100) {
  return new WebPageWindow({ show: false, width, height, useContentSize: true,
    webPreferences: { offscreen: { useSharedTexture: true } } });
}

// Shared textures: each changed frame comes whole in a sealed region that
// the paint event's texture names; four unreleased stall the frames.
async function textureChecks() {
  const window = openTextures();
  const contents = window.webContents;
  let textures = [];
  const listener = (event, dirty, image) =>
    textures.push({ texture: event.texture, dirty, empty: image.isEmpty() });
  contents.on('paint', listener);
  await load(contents, 'box.html');
  for (let i = 0; i < 100 && !textures.length; i++) await sleep(20);
  const whole = { x: 0, y: 0, width: 200, height: 100 };
  const first = textures[0];
  const info = first.texture.textureInfo;
  expect('texture', [Object.keys(info), info.pixelFormat, info.codedSize,
    info.visibleRect, info.contentRect, info.widgetType,
    info.sharedTextureHandle.length, first.dirty, first.empty],
  [['pixelFormat', 'codedSize', 'visibleRect', 'contentRect', 'timestamp',
    'widgetType', 'metadata', 'sharedTextureHandle'], 'bgra',
  { width: 200, height: 100 }, whole, whole, 'frame', 8, whole, true]);
  // The handle is the region's descriptor: the frame as painted, sealed.
  const fd = Number(info.sharedTextureHandle.readBigUInt64LE(0));
  const bytes = Buffer.alloc(200 * 100 * 4);
  fs.readSync(fd, bytes, 0, bytes.length, 0);
  const at = (x, y) => hex(bytes.readUInt32LE((y * 200 + x) * 4));
  let written = 'written';
  try {
    fs.writeSync(fd, Buffer.alloc(4), 0, 4, 0);
  } catch (error) {
    written = error.code;
  }
  expect('texture pixels', [at(10, 20), at(150, 80), written],
    ['0xFFFF0000', '0xFFFFFFFF', 'EPERM']);

  const rates = [241, 2000000, 0].map((rate) => {
    contents.setFrameRate(rate);
    return contents.getFrameRate();
  });
  expect('texture rates', rates, [241, 1000000, 1]);

  // A page changing all the time: four textures out stall the frames.
  contents.setFrameRate(240);
  await contents.mainFrame.runScriptInWindow(
    "{ let n = 0; setInterval(() => { document.getElementById('box')" +
    ".style.left = (n++ % 50) + 'px'; }, 2); }");
  for (let i = 0; i < 150 && textures.length < 4; i++) await sleep(20);
  await sleep(200);
  const stalled = textures.length;
  await sleep(200);
  expect('four unreleased stall', [stalled, textures.length], [4, 4]);
  first.texture.release();
  first.texture.release();
  for (let i = 0; i < 150 && textures.length < 5; i++) await sleep(20);
  await sleep(200);
  expect('a release frees one', textures.length, 5);

  // The pool's regions: each unreleased one its own, never painted again;
  // a released one painted again, under the same descriptor, still sealed.
  const region = ({ texture }) => {
    const handle = Number(
      texture.textureInfo.sharedTextureHandle.readBigUInt64LE(0));
    return [handle, fs.fstatSync(handle).ino];
  };
  const out = textures.slice(1, 5).map(region);
  textures[1].texture.release();
  for (let i = 0; i < 150 && textures.length < 6; i++) await sleep(20);
  await sleep(200);
  const reused = textures.length === 6 ? region(textures[5]) : null;
  let rewritten = 'written';
  try {
    fs.writeSync(reused[0], Buffer.alloc(4), 0, 4, 0);
  } catch (error) {
    rewritten = error.code;
  }
  expect('regions of the pool', [new Set(out.map(([, ino]) => ino)).size,
    textures.length, reused, rewritten], [4, 6, out[0], 'EPERM']);

  // Collected unreleased: given back, with one warning.
  const warnings = [];
  process.on('warning', (warning) => warnings.push(warning.name));
  textures = [];
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  for (let i = 0; i < 5; i++) gc();
  for (let i = 0; i < 150 && !textures.length; i++) await sleep(20);
  await sleep(100);
  expect('collected textures come back', [textures.length > 0,
    warnings.filter((name) => name === 'OffscreenTextureNotReleased').length],
  [true, 1]);
  contents.off('paint', listener);
  for (const { texture } of textures) texture.release();
  window.destroy();
}

// Windows a texture page opens and guests of it paint textures too, each
// to its own object.
async function openedTextureChecks() {
  const window = openTextures();
  const contents = window.webContents;
  await load(contents, 'box.html');
  const textureOf = (target) => new Promise((resolve) => {
    const listener = (event) => {
      if (!event.texture) return;
      target.off('paint', listener);
      const info = event.texture.textureInfo;
      event.texture.release();
      resolve([target.getType(), info.widgetType, info.codedSize]);
    };
    target.on('paint', listener);
  });
  contents.setPreferencesForNewWindows({ offscreen: true });
  const created = new Promise((resolve) =>
    contents.once('did-create-window', (event, child) => resolve(child)));
  contents.mainFrame.runScriptInWindow(
    "window.open('box.html', 'child', 'width=120,height=80'); true");
  const child = await created;
  const childTexture = textureOf(child);
  const guest = new webContents.WebContents({ webPreferences: {
    type: 'webview', embedder: contents } });
  const guestTexture = textureOf(guest);
  await load(guest, 'box.html');
  const [opened, drawn] = await Promise.all([childTexture, guestTexture]);
  expect('an opened window\'s textures', opened,
    ['offscreen', 'frame', { width: 120, height: 80 }]);
  expect('a guest\'s textures', [drawn[0], drawn[1], drawn[2].width > 0],
    ['webview', 'frame', true]);
  child.destroy();
  guest.destroy();
  window.destroy();
}

// A renderer whose region holds less than its frame: no texture, and the
// browser lives on.
async function shortRegionChecks() {
  const window = openTextures();
  const contents = window.webContents;
  let textures = 0;
  contents.on('paint', (event) => { if (event.texture) textures++; });
  await load(contents, 'box.html').catch(() => {});
  await sleep(500);
  expect('a short region paints nothing', textures, 0);
  window.destroy();
  const bitmaps = await openOffscreen(300, 200);
  const { image } = await nextPaint(bitmaps.webContents);
  expect('bitmap frames still come', image.getSize(),
    { width: 300, height: 200 });
  bitmaps.destroy();
}

// An offscreen page in no window has no size: one empty frame, until a
// window shows it.
async function windowlessChecks() {
  const view = new WebContentsView({ webPreferences: { offscreen: true } });
  const contents = view.webContents;
  const sizes = [];
  contents.on('paint', (event, dirty, image) =>
    sizes.push(JSON.stringify(image.getSize())));
  await load(contents, 'box.html');
  await sleep(200);
  expect('no window gives 0 x 0', sizes, ['{"width":0,"height":0}']);
  const base = new BaseWindow({ show: false, width: 400, height: 300 });
  base.contentView.addChildView(view);
  const shown = await Promise.race([nextPaint(contents), sleep(2000)]);
  expect('shown in a window', !!shown && !shown.image.isEmpty(), true);
  base.destroy();
}

app.whenReady().then(async () => {
  const all = process.env.VIREO_TEST_SHORT_FRAME_REGION ? [shortRegionChecks]
    : [paintChecks, partialChecks, textureChecks, openedTextureChecks,
      transparentChecks,
      onScreenChecks, subscriptionChecks, editingChecks, editableChecks,
      windowlessChecks];
  for (const checks of all) {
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
