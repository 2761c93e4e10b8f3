// Front-end frameworks' stock production builds in a real renderer: each
// page renders a counter, a list and a conditional paragraph with one
// framework, then the main script clicks its buttons and reads the DOM
// back. The builds come from the folder VIREO_PAGE_FRAMEWORKS_DIR names
// (made from the pinned packages at build time). Prints "FAILED <name>:
// <why>" for each check that does not hold, then exits 1.
const fs = require('fs');
const path = require('path');
const { app, protocol, session, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true } },
]);

const kFrameworks = ['react', 'preact', 'vue', 'lit', 'jquery'];
const vendorDir = process.env.VIREO_PAGE_FRAMEWORKS_DIR || '';
const failures = [];
const tick = (ms = 10) => new Promise((resolve) => setTimeout(resolve, ms));

// What the page shows now: the counter, the list, whether the conditional
// paragraph is there (inside the app element's shadow root when it has
// one), and the style jQuery's toggle sets.
const kSnapshot = `(() => {
  const host = document.getElementById('app');
  const root = host.shadowRoot || host;
  const toggled = document.getElementById('hidden-by-default');
  return JSON.stringify({
    count: root.querySelector('#count')?.textContent.trim() ?? null,
    items: [...root.querySelectorAll('li')].map((li) => li.textContent),
    shown: root.querySelector('#extra') !== null,
    toggled: toggled ? toggled.style.display : undefined,
  });
})()`;
// Clicks `id`: by element.click(), or by a MouseEvent dispatched at it.
const click = (id, how) => `(() => {
  const host = document.getElementById('app');
  const target = (host.shadowRoot || host).querySelector('#${id}');
  if (${how === 'event'}) {
    target.dispatchEvent(new MouseEvent('click', { bubbles: true,
      cancelable: true, composed: true, view: window, button: 0 }));
  } else {
    target.click();
  }
})()`;

async function until(frame, expected) {
  let seen;
  for (let i = 0; i < 200; i++) {
    seen = await frame.runScriptInWindow(kSnapshot);
    if (seen === expected) break;
    await tick();
  }
  return seen;
}

async function check(name) {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const errors = [];
  contents.on('page-console-log', (event) => {
    if (event.level === 'error' || event.level === 'warning') {
      errors.push(`${event.message} (${event.sourceId}:${event.lineNumber})`);
    }
  });
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(`app://host/${name}.html`, {});
  });
  const frame = contents.mainFrame;
  let rendered = false;
  for (let i = 0; i < 200 && !rendered; i++) {
    rendered = await frame.runScriptInWindow('window.rendered === true');
    if (!rendered) await tick();
  }
  const jquery = name === 'jquery';
  const state = (count, items, shown, toggled) => JSON.stringify({
    count, items, shown, toggled: jquery ? toggled : undefined });
  const steps = [
    ['first render', null, state('0', ['a', 'b', 'c'], false, 'none')],
    ['element.click()', ['inc', 'click'],
      state('1', ['a', 'b', 'c'], false, 'none')],
    ['dispatched MouseEvent', ['inc', 'event'],
      state('2', ['a', 'b', 'c'], false, 'none')],
    ['list grows', ['add', 'event'],
      state('2', ['a', 'b', 'c', 'd'], false, 'none')],
    ['conditional shown', ['toggle', 'click'],
      state('2', ['a', 'b', 'c', 'd'], true, '')],
    ['conditional gone', ['toggle', 'event'],
      state('2', ['a', 'b', 'c', 'd'], false, 'none')],
  ];
  if (!rendered) {
    failures.push(`${name}: never rendered`);
  } else {
    for (const [step, action, expected] of steps) {
      if (action) await frame.runScriptInWindow(click(...action));
      const seen = await until(frame, expected);
      if (seen !== expected) {
        failures.push(`${name} ${step}: ${seen}, expected ${expected}`);
        break;
      }
    }
  }
  if (rendered && name === 'lit') await litBoxes(contents, state);
  for (const error of errors) failures.push(`${name} console: ${error}`);
  window.destroy();
}

// Lit's shadow content is laid out and painted in its host's place: its
// buttons and list items have boxes in order, its bold style applies,
// and a mouse click where its button shows reaches the button.
async function litBoxes(contents, state) {
  const frame = contents.mainFrame;
  const boxes = JSON.parse(await frame.runScriptInWindow(`(() => {
    const root = document.getElementById('app').shadowRoot;
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return [Math.round(r.left), Math.round(r.top), Math.round(r.width),
        Math.round(r.height)];
    };
    return JSON.stringify({ inc: box(root.querySelector('#inc')),
      items: [...root.querySelectorAll('li')].map(box),
      weight: getComputedStyle(root.querySelector('#count')).fontWeight });
  })()`));
  const [x, y, width, height] = boxes.inc;
  const items = boxes.items;
  if (!(width > 0 && height > 0) || items.length !== 4 ||
      !items.every((item, i) => item[2] > 0 &&
        (i === 0 || item[1] > items[i - 1][1])) || boxes.weight !== '700') {
    failures.push(`lit boxes: ${JSON.stringify(boxes)}`);
    return;
  }
  const image = await contents.capturePage({ x, y, width, height });
  const bytes = image.toBitmap();
  if (!bytes.some((byte, i) => i % 4 !== 3 && byte < 200)) {
    failures.push('lit: its button does not show');
  }
  for (const type of ['mouseDown', 'mouseUp']) {
    contents.sendInputEvent({ type, x: x + width / 2, y: y + height / 2,
      button: 'left', clickCount: 1 });
  }
  const expected = state('3', ['a', 'b', 'c', 'd'], false, 'none');
  const seen = await until(frame, expected);
  if (seen !== expected) failures.push(`lit mouse click: ${seen}`);
}

// What the frameworks lean on, each on its own: listener objects, a tree
// walker with a filter and a current node set by the script, and
// queueMicrotask with its errors reaching the window.
const kPieces = `new Promise((resolve) => {
  const out = [];
  document.body.innerHTML = '<div id=r><p>1</p><!--c--><b><i>2</i></b></div>';
  const r = document.getElementById('r');
  const walker = document.createTreeWalker(r, 1,
    (node) => (node.nodeName === 'B' ? 3 : 1));
  for (let node; (node = walker.nextNode());) out.push(node.nodeName);
  const other = document.createTreeWalker(r, 0xffffffff,
    { acceptNode: (node) => (node.nodeType === 3 ? 2 : 1) });
  other.currentNode = r.lastChild;
  out.push(other.firstChild().nodeName, other.parentNode().nodeName,
    other.previousSibling().nodeName, other.previousNode().nodeName);
  const cycle = { parts: [] };
  const listener = { cycle, handleEvent(event) { out.push(this === listener); } };
  cycle.parts.push(listener, cycle, { cycle });
  r.addEventListener('x', listener);
  r.dispatchEvent(new Event('x'));
  r.removeEventListener('x', listener);
  r.dispatchEvent(new Event('x'));
  window.addEventListener('error', (event) => {
    out.push(event.message + ' ' + (event.error instanceof Error));
    event.preventDefault();
  });
  queueMicrotask(() => { throw new Error('from a microtask'); });
  queueMicrotask(() => out.push('next microtask'));
  try {
    queueMicrotask(1);
  } catch (error) {
    out.push(error.name);
  }
  setTimeout(() => resolve(out), 10);
})`;

app.whenReady().then(async () => {
  session.fromPartition('').protocol.registerStringProtocol('app',
    (request, answer) => {
      const { pathname } = new URL(request.url);
      const vendor = /^\/vendor\/([a-z]+)\.js$/.exec(pathname);
      const page = /^\/([a-z]+)\.html$/.exec(pathname);
      try {
        if (vendor && kFrameworks.includes(vendor[1])) {
          answer({ mimeType: 'text/javascript', data: fs.readFileSync(
            path.join(vendorDir, `${vendor[1]}.js`), 'utf8') });
        } else if (page && kFrameworks.includes(page[1])) {
          answer({ mimeType: 'text/html', data: fs.readFileSync(
            path.join(__dirname, 'pages', `${page[1]}.html`), 'utf8') });
        } else {
          answer({ statusCode: 404, data: '' });
        }
      } catch (e) {
        failures.push(`serving ${pathname}: ${e.message}`);
        answer({ statusCode: 404, data: '' });
      }
    });
  try {
    if (!vendorDir) failures.push('VIREO_PAGE_FRAMEWORKS_DIR is not set');
    for (const name of kFrameworks) await check(name);
    const window = new WebPageWindow({ show: false });
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage('data:text/html,<title>pieces</title>', {});
    });
    const pieces = JSON.stringify(
      await window.webContents.mainFrame.runScriptInWindow(kPieces));
    const expected = JSON.stringify(['P', 'I', 'I', 'B', '#comment', 'P',
      true, 'TypeError', 'Uncaught Error: from a microtask true',
      'next microtask']);
    if (pieces !== expected) {
      failures.push(`pieces: ${pieces}, expected ${expected}`);
    }
    window.destroy();
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('ok');
  app.quit();
});
