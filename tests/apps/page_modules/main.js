// A page's ES modules in a real renderer: `import()` from classic scripts
// and modules, one module map per document, `import.meta`, the errors that
// reject an import, module requests reaching the session's protocol
// handlers, and Node.js's own scripts importing through Node.js's loader.
// Prints "FAILED <name>: <why>" for each check that does not hold.
const path = require('path');
const { app, ipc, protocol, session, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true } },
]);

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const tick = () => new Promise((resolve) => setTimeout(resolve, 10));

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

async function resultsOf(contents, keys) {
  let results = null;
  for (let i = 0; i < 400; i++) {
    results = await contents.mainFrame.runScriptInWindow('window.results');
    if (results && keys.every((key) => key in results)) break;
    await tick();
  }
  return results;
}

async function filePage() {
  const window = new WebPageWindow({ show: false });
  await load(window.webContents,
    'file://' + path.join(__dirname, 'pages', 'index.html'));
  const results = await resultsOf(window.webContents, ['classic', 'missing',
    'syntax', 'throws', 'bare', 'await', 'nested', 'done']);
  expect('classic import', results.classic, ['function', true]);
  expect('missing module', results.missing.startsWith(
    'TypeError: Failed to fetch dynamically imported module'), true);
  expect('syntax error', results.syntax, 'SyntaxError');
  expect('evaluation error', results.throws,
    'RangeError: out of range on evaluation');
  expect('bare specifier', results.bare.startsWith(
    'TypeError: Failed to resolve module specifier "bare-name".'), true);
  expect('top-level await', results.await, 'after its await');
  expect('import in a module', results.nested, 'from inner/word.mjs');
  expect('one module map', results.module, [true, true, true, true]);
  // A new document has a module map of its own.
  await load(window.webContents,
    'file://' + path.join(__dirname, 'pages', 'index.html'));
  const fresh = await resultsOf(window.webContents, ['classic']);
  expect('second document', fresh.classic, ['function', true]);
  window.destroy();
}

// Every module request, static and dynamic, goes to the session's handler.
async function handlerPage() {
  const served = [];
  const p = session.fromPartition('').protocol;
  const sources = {
    '/index.html': ['text/html', `<!doctype html><script type="module">
      import { name } from './static.mjs';
      window.results = { static: name, meta: import.meta.url };
      results.dynamic = (await import('/dynamic.mjs')).name;
      results.done = true;
    </script>`],
    '/static.mjs': ['text/javascript', 'export const name = "static";'],
    '/dynamic.mjs': ['text/javascript',
      'export const name = `dynamic at ${import.meta.url}`;'],
  };
  p.registerStringProtocol('app', (request, answer) => {
    const { pathname } = new URL(request.url);
    served.push(pathname);
    const source = sources[pathname];
    if (!source) return answer({ statusCode: 404, data: '' });
    answer({ mimeType: source[0], data: source[1] });
  });
  const window = new WebPageWindow({ show: false });
  await load(window.webContents, 'app://host/index.html');
  const results = await resultsOf(window.webContents, ['done']);
  expect('handler modules', [results.static, results.meta, results.dynamic],
    ['static', 'app://host/index.html', 'dynamic at app://host/dynamic.mjs']);
  expect('handler served', served.sort(),
    ['/dynamic.mjs', '/index.html', '/static.mjs']);
  p.unregisterProtocol('app');
  window.destroy();
}

// A preload's import() is Node.js's, isolated or not; the page's own stays
// the engine's even where the page has Node.js.
async function preloads() {
  const cases = [
    { contextIsolation: true },
    { contextIsolation: false },
    { contextIsolation: false, nodeIntegration: true },
  ];
  for (const prefs of cases) {
    const name = JSON.stringify(prefs);
    const imported = new Promise((resolve) =>
      ipc.once('preload-import', (event, value) => resolve(value)));
    const window = new WebPageWindow({ show: false, webPreferences: {
      preload: path.join(__dirname, 'preload.js'), sandbox: false, ...prefs } });
    await load(window.webContents,
      'file://' + path.join(__dirname, 'pages', 'index.html'));
    expect(`preload import ${name}`, await imported, true);
    const results = await resultsOf(window.webContents, ['classic', 'done']);
    expect(`page import ${name}`, [results.classic, results.module],
      [['function', true], [true, true, true, true]]);
    window.destroy();
  }
}

app.whenReady().then(async () => {
  for (const check of [filePage, handlerPage, preloads]) {
    try {
      await check();
    } catch (e) {
      failures.push(`${check.name} threw: ${e.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
