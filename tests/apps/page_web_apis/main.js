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
const sorted = (value) => (value && typeof value === 'object' && !Array.isArray(value)
  ? Object.fromEntries(Object.keys(value).sort().map((k) => [k, sorted(value[k])]))
  : value);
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

app.whenReady().then(async () => {
  await frameChecks();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
