// A page's window as its scripts expect it, in real renderers: the window
// and its events, the interface globals, errors reaching the window, and a
// context-isolated preload whose listeners and objects the page cannot
// reach however it patches its built-ins, sandboxed and not. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const reports = [];
ipc.on('preload-report', (event, report) => reports.push(report));

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

// The page's `window.results` once it says it is done.
async function resultsOf(contents) {
  for (let i = 0; i < 400; i++) {
    const results = await contents.mainFrame.runScriptInWindow(
      'window.done ? window.results : null');
    if (results) return results;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return null;
}

async function runPage(name, webPreferences, consoleLines = []) {
  const window = new WebPageWindow({ show: false, webPreferences });
  window.webContents.on('page-console-log', (event) => {
    const at = event.lineNumber > 0 && event.sourceId.endsWith(name);
    consoleLines.push(`${event.number} ${event.message} ${at}`);
  });
  reports.length = 0;
  await load(window.webContents,
    'file://' + path.join(__dirname, 'pages', name));
  const results = await resultsOf(window.webContents);
  while (webPreferences.preload && reports.length < 1) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  window.destroy();
  return { results, report: reports[0] };
}

async function windowChecks() {
  const consoleLines = [];
  const { results } = await runPage('window.html', { contextIsolation: true },
    consoleLines);
  if (!results) {
    failures.push('window: the page never finished');
    return;
  }
  for (const [name, value] of Object.entries(results.checks)) {
    if (value !== true) failures.push(`window ${name}: ${JSON.stringify(value)}`);
  }
  expect('window life', results.life, [
    'script: loading',
    'readystatechange: interactive',
    'document DOMContentLoaded',
    'window DOMContentLoaded',
    'readystatechange: complete',
    'window load (onload too: true)',
    'pageshow',
  ]);
  // The page's console and its uncaught errors reach the contents' event:
  // level, message, and its line in the page.
  expect('window console', consoleLines, [
    '1 hello 42 true',
    '2 careful true',
    '3 Uncaught TypeError: from a listener true',
    '3 Uncaught Error: from a timer true',
  ]);
  expect('window errors', results.errors, [
    'error event: Uncaught TypeError: from a listener, own error: true',
    'error event: Uncaught Error: from a timer, own error: true',
  ]);
}

// A page without html, head or body tags gets them as a browser's parser
// makes them, and its window's named properties.
async function impliedChecks() {
  const { results } = await runPage('implied.html', { contextIsolation: true });
  if (!results) {
    failures.push('implied: the page never finished');
    return;
  }
  for (const [name, value] of Object.entries(results.checks)) {
    if (value !== true) {
      failures.push(`implied ${name}: ${JSON.stringify(value)}`);
    }
  }
}

async function isolationChecks(sandbox) {
  const preload = path.join(__dirname, 'preload.js');
  const { results, report } = await runPage('attack.html',
    { contextIsolation: true, sandbox, preload });
  const label = sandbox ? 'sandboxed' : 'unsandboxed';
  if (!results || !report) {
    failures.push(`${label}: no results (${!!results}, ${!!report})`);
    return;
  }
  expect(`${label} page caught nothing of the preload`, results.foreign, []);
  expect(`${label} page saw no preload function`, results.preloadFunctions, 0);
  expect(`${label} page saw the events run`, results.heard, ['x', 'y']);
  expect(`${label} page heard no preload error`, results.errors, []);
  expect(`${label} preload`, report, {
    heard: ['x', 'y'],
    // The page's overrides of its own prototypes do not reach the
    // preload's reads.
    attribute: 'real',
    added: 'added by preload',
    ownPrototypes: true,
    patched: false,
  });
}

// Functions, getters, proxies, promises and errors carried over the bridge
// lead the page to nothing of the preload's world, and its writes to what
// it reached do not reach the preload.
async function bridgeChecks(sandbox) {
  const preload = path.join(__dirname, 'bridge_preload.js');
  const { results, report } = await runPage('bridge.html',
    { contextIsolation: true, sandbox, preload });
  const label = sandbox ? 'sandboxed bridge' : 'unsandboxed bridge';
  if (!results || !report) {
    failures.push(`${label}: no results (${!!results}, ${!!report})`);
    return;
  }
  expect(`${label}: page reached only its own world`, results.foreign, []);
  expect(`${label}: page walked the carried values`, results.reached > 20,
         true);
  expect(`${label}: page reached no proxy`, results.proxied, false);
  expect(`${label}: an element went there and back`, results.ownBack, true);
  expect(`${label}: page threw nothing`, results.error, undefined);
  expect(`${label}: preload untouched`, report,
         { touched: [], global: false, proxy: 'An object could not be cloned.' });
}

app.whenReady().then(async () => {
  try {
    await windowChecks();
    await impliedChecks();
    await isolationChecks(true);
    await isolationChecks(false);
    await bridgeChecks(true);
    await bridgeChecks(false);
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  console.log(failures.length ? 'some checks failed' : 'all checks passed');
  process.exit(failures.length ? 1 : 0);
});
