// A contents' state and what its page's engine asks of it, from the main
// script: cursors, being shown in another page's window, a front end of
// the developer tools in a given contents. Prints each failed check and
// exits 1 when any failed.
const path = require('path');
const { app, webContents, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const controls = process._linkedBinding('contents_test');
const { WebContents } = webContents;
const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const once = (emitter, name) =>
  new Promise((resolve) => emitter.once(name, (...args) => resolve(args)));
const tick = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const page = 'file://' + path.join(__dirname, 'pages', 'blank.html');

function load(contents) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(page, {});
  });
}

async function cursors(contents) {
  const { processId, routingId } = contents.mainFrame;
  const seen = [];
  contents.on('cursor-changed', (event, ...args) => seen.push(args));
  // type, bitmap width and height, scale, hotspot: the texts alone for
  // all but the custom type; outside -1..53 the default text.
  const cases = [
    [2, 0, 0, 1, 0, 0, ['pointer']],
    [0, 0, 0, 1, 0, 0, ['default']],
    [-1, 0, 0, 1, 0, 0, ['null']],
    [53, 0, 0, 1, 0, 0, ['nwse-no-resize']],
    [54, 0, 0, 1, 0, 0, ['default']],
    [-2, 0, 0, 1, 0, 0, ['default']],
    [3, 0, 0, 1, 0, 0, ['text']],
  ];
  for (const [type, width, height, scale, x, y] of cases) {
    expect(`cursor ${type} raised`,
      controls.changeCursor(processId, routingId, type, width, height, scale,
        x, y), true);
  }
  expect('standard cursors', seen, cases.map((c) => c[6]));

  seen.length = 0;
  controls.changeCursor(processId, routingId, 45, 6, 5, 2, 3, 4);
  expect('one custom cursor event', seen.length, 1);
  const [name, image, scale, size, hotspot] = seen[0] || [];
  expect('custom cursor', [name, scale, size, hotspot, seen[0].length],
    ['custom', 2, { width: 6, height: 5 }, { x: 3, y: 4 }, 5]);
  expect('custom cursor image', image && image.getSize(),
    { width: 6, height: 5 });
  expect('no frame, no cursor',
    controls.changeCursor(processId, 999999, 2, 0, 0, 1, 0, 0), false);
}

// The host's further requests: a prompt answered once with the value the
// listener gives, its details first; a question answered by preventing; a
// progress notice.
function hostRequests(contents) {
  const { processId, routingId } = contents.mainFrame;
  const prompts = [];
  contents.on('host-prompt', (event, details, answer) => {
    prompts.push([details.frame === contents.mainFrame, details.promptKind,
      details.defaultText, details.defaultChoiceList]);
    answer({ picked: details.promptKind });
    answer('again');
  });
  for (const kind of [1, 2, 7]) {
    controls.hostPrompt(processId, routingId, kind, 'text', ['x', 'y']);
  }
  expect('prompts', prompts, [[true, 'confirm', 'text', ['x', 'y']],
    [true, 'choose', 'text', ['x', 'y']], [true, 'input', 'text', ['x', 'y']]]);
  expect('each answered once', controls.takePromptAnswers(),
    ['{"picked":"confirm"}', '{"picked":"choose"}', '{"picked":"input"}']);
  expect('no frame, no prompt',
    controls.hostPrompt(processId, 999999, 1, '', []), false);

  const asked = [];
  asked.push(controls.beforeHostRequest(processId, routingId));
  const prevent = (event) => event.preventDefault();
  contents.on('before-host-request', prevent);
  asked.push(controls.beforeHostRequest(processId, routingId));
  contents.off('before-host-request', prevent);
  expect('a question answered by preventing', asked,
    [['allowed', ''], ['prevented', '']]);

  const notices = [];
  contents.on('progress-notice', (event, details) => notices.push(details));
  controls.progressNotice(processId, routingId, 40);
  expect('progress notice', notices, [{ percentage: 40 }]);
}

// The page's own cursor styles, as the pointer moves over its boxes.
async function hover() {
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'hover.html'), {});
  });
  const seen = [];
  contents.on('cursor-changed', (event, ...args) => seen.push(args));
  const move = async (y) => {
    const before = seen.length;
    contents.sendInputEvent({ type: 'mouseMove', x: 20, y });
    for (let i = 0; i < 100 && seen.length === before; i++) await tick(10);
  };
  await move(10);
  expect('pointer box', seen, [['pointer']]);
  // Within the same box nothing changes: the next event is the next box's.
  contents.sendInputEvent({ type: 'mouseMove', x: 30, y: 20 });
  await move(60);
  const [name, image, scale, size, hotspot] = seen[1] || [];
  expect('image cursor', [name, scale, size, hotspot],
    ['custom', 1, { width: 8, height: 8 }, { x: 3, y: 4 }]);
  expect('image cursor pixels', image && image.getSize(),
    { width: 8, height: 8 });
  await move(110);
  expect('an image the page has not got shows the fallback', seen[2],
    ['move']);
  await move(160);
  expect('no style: the default', seen[3], ['default']);
  // Of the set, the view's ratio 1 takes the 2x image (the least at or
  // above it), its hotspot
  // in image pixels.
  await move(210);
  const [, , setScale, setSize, setHotspot] = seen[4] || [];
  expect('image-set cursor', [seen[4] && seen[4][0], setScale, setSize,
    setHotspot], ['custom', 2, { width: 8, height: 8 }, { x: 2, y: 4 }]);
  expect('one event per change', seen.length, 5);

  // Each input that goes on to the page is heard once, in order; a wheel
  // turn once, not its end.
  const inputs = [];
  contents.on('input-event', (event, input) => inputs.push(input));
  const sent = [
    { type: 'mouseDown', x: 20, y: 10, button: 'left', clickCount: 1 },
    { type: 'mouseUp', x: 20, y: 10, button: 'left', clickCount: 1 },
    { type: 'keyDown', keyCode: 'A' },
    { type: 'char', keyCode: 'a' },
    { type: 'keyUp', keyCode: 'A' },
    { type: 'mouseWheel', x: 20, y: 10, deltaX: 0, deltaY: -30 },
  ];
  for (const input of sent) contents.sendInputEvent(input);
  expect('input events', inputs.map((input) => input.type),
    ['mouseDown', 'mouseUp', 'rawKeyDown', 'char', 'keyUp', 'mouseWheel']);
  expect('a mouse event in full', [inputs[0] && inputs[0].x,
    inputs[0] && inputs[0].y], [20, 10]);
  window.destroy();
}

// In preferred-size mode the page reports its document's size once
// loaded and as it changes; otherwise never.
async function preferredSize() {
  const sized = 'file://' + path.join(__dirname, 'pages', 'sized.html');
  const make = async (mode) => {
    const window = new WebPageWindow({ show: false, width: 400, height: 300,
      useContentSize: true,
      webPreferences: mode ? { enablePreferredSizeMode: true } : {} });
    const sizes = [];
    window.webContents.on('preferred-size-changed',
      (event, size) => sizes.push(size));
    await new Promise((resolve) => {
      window.webContents.once('did-stop-loading', resolve);
      window.webContents.loadPage(sized, {});
    });
    return { window, sizes };
  };
  const on = await make(true);
  const off = await make(false);
  for (let i = 0; i < 100 && !on.sizes.length; i++) await tick(10);
  expect('the loaded document\'s size', on.sizes.map((s) => s.height),
    [700]);
  expect('as wide as laid out', on.sizes[0] && on.sizes[0].width >= 250,
    true);
  for (const { window } of [on, off]) {
    window.webContents.sendInputEvent(
      { type: 'mouseDown', x: 10, y: 10, button: 'left', clickCount: 1 });
  }
  for (let i = 0; i < 100 && on.sizes.length < 2; i++) await tick(10);
  expect('grown by the page', on.sizes.map((s) => s.height), [700, 900]);
  // A timer's style change, then a script's new element: each is heard
  // once the page's script is done.
  const grow = `setTimeout(() => {
      document.getElementById('box').style.height = '1100px';
    }, 20); 0`;
  const add = `const more = document.createElement('div');
    more.style.height = '50px';
    document.body.appendChild(more); 0`;
  for (const [script, count] of [[grow, 3], [add, 4]]) {
    for (const { window } of [on, off]) {
      await window.webContents.mainFrame.runScriptInWindow(script);
    }
    for (let i = 0; i < 100 && on.sizes.length < count; i++) await tick(10);
  }
  await tick(50);
  expect('grown by timers and scripts', on.sizes.map((s) => s.height),
    [700, 900, 1100, 1150]);
  expect('not in the mode: nothing', off.sizes, []);
  on.window.destroy();
  off.window.destroy();
}

// Tab moves the focus through the page; past its last (or, reversed, its
// first) element the focus comes round to the other end.
async function tabFocus() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'focus.html'), {});
  });
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  const focused = () => run('document.activeElement && document.activeElement.id');
  const tab = (modifiers) =>
    contents.sendInputEvent({ type: 'keyDown', keyCode: 'Tab', modifiers });
  await run('document.getElementById("a").focus(); 0');
  const seen = [];
  for (const modifiers of [[], [], [], ['shift'], ['shift']]) {
    tab(modifiers);
    // Coming round goes by the browser: the page is blurred meanwhile.
    let now = await focused();
    for (let i = 0; i < 100 && !now; i++) {
      await tick(10);
      now = await focused();
    }
    seen.push(now);
  }
  expect('Tab order round the page', seen, ['b', 'a', 'b', 'a', 'b']);
  await run('document.addEventListener("keydown", (e) => e.preventDefault()); 0');
  tab([]);
  expect('a page that keeps Tab keeps the focus', await focused(), 'b');

  // A shadow tree's elements follow their host, by their own tabindex.
  await new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'focus_shadow.html'), {});
  });
  await run('document.getElementById("c").focus(); 0');
  seen.length = 0;
  // The document sees the host; the shadow root its own element.
  const inTree = () => run('document.activeElement && document.activeElement.id +' +
    ' (root.activeElement ? ">" + root.activeElement.id : "")');
  for (const modifiers of [[], [], [], [], ['shift']]) {
    tab(modifiers);
    let now = await inTree();
    for (let i = 0; i < 100 && !now; i++) {
      await tick(10);
      now = await inTree();
    }
    seen.push(now);
  }
  expect('Tab order through a shadow tree', seen,
    ['a', 'host>s1', 'host>s3', 'c', 'host>s3']);
  window.destroy();
}

async function windows() {
  const window = new WebPageWindow({ show: false });
  const shown = window.webContents;
  await load(shown);
  const guest = new WebContents({});
  await load(guest);
  const { processId, routingId } = guest.mainFrame;
  expect('shown nowhere at first', guest.getOwnerWebPageWindow(), null);

  guest.useWindowOf(shown);
  expect('the other page\'s window owns it',
    guest.getOwnerWebPageWindow() === window, true);
  expect('its view left, then came back',
    controls.viewVisibility(processId, routingId), [false, true]);

  // A page shown nowhere has no window to give: the owner stays.
  const lone = new WebContents({});
  guest.useWindowOf(lone);
  expect('owner kept', guest.getOwnerWebPageWindow() === window, true);
  expect('the view is handed over again',
    controls.viewVisibility(processId, routingId),
    [false, true, false, true]);
  let thrown = null;
  try {
    guest.useWindowOf({});
  } catch (error) {
    thrown = error;
  }
  expect('a non-contents argument', thrown instanceof TypeError, true);

  window.destroy();
  await tick(0);
  expect('its window went', guest.getOwnerWebPageWindow(), null);
  guest.destroy();
  lone.destroy();
}

async function givenFrontEnd() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await load(contents);
  const target = new WebContents({});
  contents.setDevToolsWebContents(target);
  let opened = once(contents, 'devtools-opened');
  contents.openDevTools({ mode: 'detach' });
  await opened;
  expect('the front end runs in the given contents',
    contents.devToolsWebContents === target, true);
  expect('the given contents shows the front end',
    await target.mainFrame.runScriptInWindow('typeof DevToolsAPI'),
    'object');
  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
  expect('closing leaves the given contents',
    [target.isDestroyed(), contents.devToolsWebContents], [false, null]);

  // Once a front end of its own was made, a given one is not taken.
  const other = new WebPageWindow({ show: false });
  const inspected = other.webContents;
  await load(inspected);
  opened = once(inspected, 'devtools-opened');
  inspected.openDevTools({ mode: 'detach' });
  await opened;
  const own = inspected.devToolsWebContents;
  const late = new WebContents({});
  inspected.setDevToolsWebContents(late);
  expect('still its own front end', inspected.devToolsWebContents === own,
    true);
  const reclosed = once(inspected, 'devtools-closed');
  inspected.closeDevTools();
  await reclosed;
  opened = once(inspected, 'devtools-opened');
  inspected.openDevTools({ mode: 'detach' });
  await opened;
  const again = inspected.devToolsWebContents;
  expect('reopened in a contents of its own',
    [again !== null, again !== late], [true, true]);
  inspected.closeDevTools();
  for (const item of [window, other]) item.destroy();
  for (const item of [target, late]) item.destroy();
}

// The laid-out event comes once per main-frame document, never for its
// iframes' documents, whichever renderer has them.
async function laidOut() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const heard = [];
  contents.on('page-laid-out', (...args) => heard.push(args.length));
  const framed = 'file://' + path.join(__dirname, 'pages', 'framed.html');
  const loadUrl = (url) => new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(url, {});
  });
  await loadUrl(framed);
  await tick(200);
  const frames = contents.mainFrame.frames.length;
  await contents.mainFrame.runScriptInWindow(
    "document.getElementById('same').srcdoc = '<p>again</p>'; 0");
  await tick(200);
  const afterFrames = heard.length;
  await loadUrl(page);
  await tick(100);
  expect('laid out per main-frame document',
    [frames, afterFrames, heard], [2, 1, [1, 1]]);
  window.destroy();
}

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false });
  await load(window.webContents);
  await cursors(window.webContents);
  hostRequests(window.webContents);
  const { processId, routingId } = window.webContents.mainFrame;
  const audible = [window.webContents.isCurrentlyAudible()];
  for (const on of [true, false]) {
    controls.setAudible(processId, routingId, on);
    audible.push(window.webContents.isCurrentlyAudible());
  }
  expect('audible as the page plays', audible, [false, true, false]);
  window.destroy();
  await hover();
  await preferredSize();
  await tabFocus();
  await windows();
  await givenFrontEnd();
  await laidOut();
  for (const failure of failures) console.log(`FAILED ${failure}`);
  console.log(failures.length ? 'some failed' : 'all passed');
  app.exit(failures.length ? 1 : 0);
}).catch((error) => {
  console.log(`FAILED ${error && error.stack}`);
  app.exit(1);
});
