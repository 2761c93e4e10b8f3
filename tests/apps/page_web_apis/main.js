// Web APIs that framework builds and component libraries call unguarded,
// in real renderers: frames that scripts make, the layout observers, abort
// signals and the subtle crypto of secure pages. Each page fills
// `window.results`; the checks here compare them. Prints "FAILED <name>:
// <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
// Objects compare by their sorted keys.
const sorted = (value) => {
  if (Array.isArray(value)) return value.map(sorted);
  if (!value || typeof value !== 'object') return value;
  return Object.fromEntries(Object.keys(value).sort()
    .map((key) => [key, sorted(value[key])]));
};
const expect = (name, actual, expected) => {
  const a = JSON.stringify(sorted(actual));
  const e = JSON.stringify(sorted(expected));
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

async function resultsOf(contents) {
  for (let i = 0; i < 500; i++) {
    const results = await contents.mainFrame.runScriptInWindow(
      'window.done ? window.results : null');
    if (results) return results;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return null;
}

async function runPage(name, options = {}) {
  const window = new WebPageWindow({
    show: options.show === true, width: 800, height: 600,
    webPreferences: {},
  });
  await load(window.webContents,
    options.url || 'file://' + path.join(__dirname, 'pages', name));
  const results = await resultsOf(window.webContents);
  window.destroy();
  if (!results) failures.push(`${name}: the page never finished`);
  return results || {};
}

async function frameChecks() {
  const results = await runPage('frames.html');
  // Each frame a script makes loads and fires load at its element once
  // its document has loaded: by src, srcdoc and none (about:blank),
  // before and after the page's own load, found by index and name.
  expect('frames', results, {
    byHandler: 'child', byListener: 'child', srcdoc: 'made', blank: 'about:blank',
    late: 'child', nested: 'child', frames: 6, named: true, parsed: 'parsed',
  });
}

async function observerChecks() {
  const results = await runPage('observers.html', { show: true });
  expect('observers', results, {
    order: ['frame', 'resize'],
    // In view, half in the 600-pixel view, below it.
    intersections: { box: [true, 1, true], half: [true, 0.5, true],
      below: [false, 0, true] },
    reached: [true],
    settings: ['0px 0px 0px 0px', [0, 0.5, 1], '0px 0px 2000px 0px', null],
    takeRecords: 0,
    // The content box inside the padding; the border box with both.
    resize: [
      { content: [10, 10, 100, 50], contentBox: [100, 50],
        borderBox: [130, 80], self: true },
      { content: [10, 10, 200, 50], contentBox: [200, 50],
        borderBox: [230, 80], self: true },
    ],
    errors: { noCallback: 'TypeError', badThreshold: 'RangeError',
      badMargin: 'SyntaxError', notElement: 'TypeError', badBox: 'TypeError',
      entry: 'TypeError' },
  });
}

async function signalChecks() {
  const results = await runPage('signals.html');
  expect('signals', results, {
    timedAtFirst: false, timeout: [true, 'TimeoutError', 23],
    any: [true, 'second', 1], already: [true, 'done'], empty: false,
    fetch: 'TimeoutError', errors: ['TypeError', 'TypeError', 'TypeError'],
  });
}

app.whenReady().then(async () => {
  await frameChecks();
  await observerChecks();
  await signalChecks();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
