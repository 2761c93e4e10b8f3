// A page's window events, timing and navigator through the real
// executable: a page runs a table of checks (event path and listener
// options, structuredClone and queueMicrotask, performance, animation
// frames and idle callbacks, rejected promises); storage events reach
// another window of the origin through its listeners. Prints "FAILED
// <name>: <why>" for each check that does not hold, then exits 1.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
// Storage of a user-data folder of its own, gone at the end.
const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'page-window-events-'));
app.setPath('userData', userData);

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const pageUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);
const run = (window, code) =>
  window.webContents.mainFrame.runScriptInWindow(code);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function open(name, options = {}) {
  const window = new WebPageWindow({ show: false, ...options });
  const lines = [];
  window.webContents.on('page-console-log',
    (event) => lines.push(`${event.number} ${event.message}`));
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(pageUrl(name), {});
  });
  return { window, lines };
}

async function until(window, code) {
  for (let i = 0; i < 400; i++) {
    const value = await run(window, code);
    if (value) return value;
    await pause(10);
  }
  return null;
}

async function pageChecks() {
  const { window, lines } = await open('checks.html');
  const results = await until(window, 'window.done ? window.results : null');
  if (!results) {
    failures.push('checks: the page never finished');
  } else {
    for (const [name, value] of Object.entries(results)) {
      if (value !== true) failures.push(`${name}: ${JSON.stringify(value)}`);
    }
  }
  // An unhandled rejection nobody cancelled reaches the console, once.
  expect('rejections on the console',
    lines.filter((line) => line.includes('(in promise)')),
    ['3 Uncaught (in promise) Error: loud', '3 Uncaught (in promise) ']);
  window.destroy();
}

async function storageEvents() {
  const { window: writer } = await open('storage.html');
  const { window: reader } = await open('storage.html');
  await run(writer, "localStorage.clear(); localStorage.setItem('k', 'one')");
  await until(reader, 'window.heard.length >= 2');
  await run(writer, "localStorage.setItem('k', 'two')");
  const heard = await until(reader,
    'window.heard.length >= 3 ? window.heard : null');
  expect('storage events through listeners', heard, [
    ['capture', 2],
    [true, 'k', null, 'one', true, true],
    [true, 'k', 'one', 'two', true, true],
  ]);
  writer.destroy();
  reader.destroy();
}

// The navigator's facts come from the contents and the machine; a change
// of the network state reaches the page as an event.
async function navigatorFacts() {
  const controls = process._linkedBinding('net_test');
  const window = new WebPageWindow({ show: false });
  window.webContents.setUserAgent('PageWindowEvents/1.0');
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(pageUrl('navigator.html'), {});
  });
  const facts = await run(window, 'window.facts()');
  expect('navigator facts', [facts[0], typeof facts[1], ...facts.slice(2)],
    ['PageWindowEvents/1.0', 'string', true, false, true, true, 'string', 0,
      '', true]);
  controls.setConnectionType(1);
  await until(window, 'navigator.onLine');
  await run(window, 'window.network.length = 0');
  controls.setConnectionType(6);
  await until(window, '!navigator.onLine && window.network.length > 0');
  controls.setConnectionType(2);
  const network = await until(window,
    'navigator.onLine && window.network.length > 1 ? window.network : null');
  expect('online and offline events', network, ['offline', 'online']);
  controls.removeNotifier();
  window.destroy();
}

// A hidden page gets no animation frame until it is shown again.
async function framesWhileHidden() {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(pageUrl('navigator.html'), {});
  });
  window.showInactive();
  await until(window, 'window.frames > 2');
  window.hide();
  const before = await run(window, 'window.frames');
  await pause(200);
  const after = await run(window, 'window.frames');
  window.showInactive();
  const resumed = await until(window, `window.frames > ${after} + 2`);
  expect('frames stop while hidden and come back when shown',
    [after - before, resumed], [0, true]);
  window.destroy();
}

app.whenReady().then(async () => {
  try {
    await pageChecks();
    await storageEvents();
    await navigatorFacts();
    await framesWhileHidden();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  console.log(failures.length ? 'some checks failed' : 'all checks passed');
  fs.rmSync(userData, { recursive: true, force: true });
  process.exit(failures.length ? 1 : 0);
});
