// Windows and frames a page's scripts reach, in real renderers: window.open
// through the application's decision, the opened window's opener and its
// closing, messages both ways with their origin and source, and iframes as
// windows (same-origin) or proxies (cross-origin). Prints "FAILED <name>:
// <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
// Keys in order: results come back from the page with their keys sorted.
const sorted = (value) => (value && typeof value === 'object' &&
  !Array.isArray(value)
  ? Object.fromEntries(Object.keys(value).sort().map((k) => [k,
    sorted(value[k])]))
  : Array.isArray(value) ? value.map(sorted) : value);
const expect = (name, actual, expected) => {
  const a = JSON.stringify(sorted(actual));
  const e = JSON.stringify(sorted(expected));
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const page = (name) => 'file://' + path.join(__dirname, 'pages', name);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function poll(contents, script) {
  for (let i = 0; i < 400; i++) {
    // Before the page commits its frame has no document to ask.
    const value = await contents.mainFrame.runScriptInWindow(script)
      .catch(() => null);
    if (value) return value;
    await sleep(10);
  }
  return null;
}

async function openerChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const asked = [];
  const created = [];
  contents.on('will-create-new-window', (event, url) => {
    asked.push(path.basename(url));
    if (url.endsWith('?denied')) event.preventDefault();
  });
  contents.on('did-create-window', (event, child, disposition, gesture,
    left, top, width, height, url, frameName) => {
    created.push([path.basename(url), disposition, width, height, frameName]);
    child.loaded = new Promise((resolve) => child.once('did-finish-load',
      resolve));
    created[created.length - 1].contents = child;
  });
  let closedByPage = false;
  contents.on('close', () => { closedByPage = true; });
  contents.loadPage(page("opener.html"), {});
  const results = await poll(contents,
    'window.results.messages.length >= 1 ? window.results : null');
  if (!results) {
    failures.push('opener: no message from the popup');
    return;
  }
  expect("asked", asked, ['popup.html?denied', 'popup.html',
    'popup.html?noopener']);
  expect('created', created.map((c) => c.slice(0, 5)), [
    ['popup.html', 'new-window', 300, 200, 'side'],
    ['popup.html?noopener', 'foreground-tab', 0, 0, ''],
  ]);
  expect('opener checks', results.checks, {
    'denied answers null': true,
    'allowed answers a proxy': true,
    'same-origin window reached': 'about:blank',
    'proxy not closed': true,
    'noopener answers null': true,
    'functions do not clone': 'DataCloneError',
    'bad target origin': 'SyntaxError',
    'sent buffer detached': 0,
  });
  expect('opener heard', results.messages,
    [[{ hello: 'from popup', n: [1, 2] }, 'file://', 'function']]);
  const [popup, lonely] = created.map((c) => c.contents);
  await Promise.all([popup.loaded, lonely.loaded]);
  const popupResults = await poll(popup,
    'window.done ? window.results : null');
  expect('popup', popupResults, {
    messages: [['pong', 'file://', true],
      [{ after: [1, 2], bytes: [9, 8] }, 'file://', true]],
    hasOpener: true,
    openerClosed: false,
  });
  expect('noopener popup', await poll(lonely,
    'window.done ? window.results : null'),
  { messages: [], hasOpener: false, openerClosed: null });
  // The popup closes itself: the opener's proxy then reads closed.
  const popupClosed = new Promise((resolve) => popup.once('close', resolve));
  await popup.mainFrame.runScriptInWindow(
    'setTimeout(() => window.close()); 1');
  await popupClosed;
  expect('proxy closed', await poll(contents, 'window.popup.closed'), true);
  // The window reads closed from its close() on; its page goes after.
  for (let i = 0; i < 400 && !popup.isDestroyed(); i++) await sleep(10);
  expect('script-closed page is gone', popup.isDestroyed(), true);
  // A window no script opened stays when its page asks to close.
  await sleep(50);
  expect('unopened page stays', closedByPage || contents.isDestroyed(), false);
  lonely.destroy();
  // A link with a target takes the same road.
  await contents.mainFrame.runScriptInWindow(`
    const link = document.createElement('a');
    link.href = 'popup.html?link';
    link.target = '_blank';
    document.body.append(link);
    link.click();`);
  for (let i = 0; i < 200 && created.length < 3; i++) await sleep(10);
  expect('link asked', asked.slice(3), ['popup.html?link']);
  expect('link created', created.slice(2).map((c) => c.slice(0, 5)),
    [['popup.html?link', 'foreground-tab', 0, 0, '']]);
  for (const { contents: child } of created.slice(2)) child.destroy();
  window.destroy();
}

async function frameChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  contents.loadPage(page('frames.html'), {});
  const results = await poll(contents, 'window.done ? window.results : null');
  if (!results) {
    failures.push('frames: the page never finished ' + JSON.stringify(
      await contents.mainFrame.runScriptInWindow('window.results')));
    window.destroy();
    return;
  }
  expect('frame checks', results.checks, {
    length: 3,
    'frames is window': true,
    'own parent and top': true,
    'child is a window': true,
    'child document': 'same-origin child',
    'child defaultView': true,
    'child parent and top': true,
    'child frameElement': true,
    'child node listeners': [true, true, true, true, true],
    'child node reads': [true, true, 'block', true, false],
    'child sees its parent': 'frames',
    'child viewport': [250, 120, true, 250],
    'srcdoc document': 'from srcdoc',
    'srcdoc window': 'frames',
    'cross-origin document': null,
    'cross-origin window': 'blur,close,closed,focus,frames,length,location,postMessage,self,window',
    'cross-origin window has no document': true,
  });
  expect('frame messages', results.messages.sort((a, b) =>
    JSON.stringify(a).localeCompare(JSON.stringify(b))), [
    [{ from: 'data' }, 'null'],
    [{ reply: 'hello data', origin: 'file://' }, 'null'],
    ['child got', { to: 'child' }, 'file://', true],
  ].sort((a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b))));
  window.destroy();
}

// A cross-origin frame in the page's own renderer (an opaque data: child
// of a data: page) is reached only through its proxy either way.
async function sameRendererChecks() {
  const child = 'data:text/html,' + encodeURIComponent(
    '<script>parent.postMessage([String(window.frameElement), ' +
    'Object.getOwnPropertyNames(parent).sort().join()], "*")</script>');
  const html = `<iframe src="${child}"></iframe><script>
    addEventListener('message', (event) => {
      const frame = document.querySelector('iframe');
      let reach;
      try { reach = String(frame.contentWindow.document); } catch (e) { reach = e.name; }
      window.results = { child: event.data, document: frame.contentDocument,
        window: Object.getOwnPropertyNames(frame.contentWindow).sort().join(),
        reach, source: event.source === frame.contentWindow ||
          Object.getOwnPropertyNames(event.source).sort().join() };
      window.done = true;
    });</script>`;
  const window = new WebPageWindow({ show: false });
  window.webContents.loadPage('data:text/html,' + encodeURIComponent(html),
    {});
  const proxy = 'blur,close,closed,focus,frames,length,location,postMessage,self,window';
  expect('same renderer', await poll(window.webContents,
    'window.done ? window.results : null'), {
    child: ['null', proxy],
    document: null,
    window: proxy,
    reach: "undefined",
    source: proxy,
  });
  window.destroy();
}

// Message ports sent with window messages, to a frame of another renderer
// and to an opened window: both ends talk, and a closed end is heard.
async function portChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  let popup = null;
  contents.on('did-create-window', (event, child) => { popup = child; });
  contents.loadPage(page('ports.html'), {});
  expect('ports', await poll(contents, 'window.done ? window.results : null'),
    {
      frame: [[{ got: 'take this', ports: 1 }, 'hello frame'],
        'frame echo ping', 'closed'],
      popup: [[{ got: 'and this', ports: 2 }, 'hello popup'],
        'popup echo ping'],
      second: 'second port ping',
      'sent port is neutered': 'DataCloneError',
      'port listed twice': 'DataCloneError',
      'port in data only': 'DataCloneError',
      'mismatched origin drops the port': 'closed',
      early: 'early port reached port popup',
      'early message for another origin': 'closed',
    });
  if (popup && !popup.isDestroyed()) popup.destroy();
  window.destroy();
}

app.whenReady().then(async () => {
  try {
    await openerChecks();
    await frameChecks();
    await sameRendererChecks();
    await portChecks();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  console.log(failures.length ? 'some checks failed' : 'all checks passed');
  process.exit(failures.length ? 1 : 0);
});
