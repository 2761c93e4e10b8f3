// Import maps, JSON and CSS modules and module workers of a page in a real
// renderer, served by the session's protocol handler so that each answer
// has the MIME type the check needs. Prints "FAILED <name>: <why>" for each
// check that does not hold.
const http = require('http');
const { app, protocol, session, WebPageWindow } = require('vireo');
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

const js = (text) => ['text/javascript', text];
const sources = {
  '/lib/main.mjs': js('export default "main";'),
  '/lib/sub.mjs': js('export default "sub";'),
  '/lib/cdn.mjs': js('export default "cdn";'),
  '/lib/other.mjs': js('export default "other";'),
  '/lib/ignored.mjs': js('export default "ignored";'),
  '/escape.mjs': js('export default "escaped";'),
  '/app/second.mjs': js('export default "second";'),
  '/scoped/use.mjs': js('import lib from "lib"; export default lib;'),
  '/data/a.json': ['application/json', '{ "list": [1, 2, 3] }'],
  '/data/text.json': ['text/plain', '{ "list": [] }'],
  '/data/bad.json': ['application/json', '{ "list": '],
  '/data/a.css': ['text/css', '.box { color: red; } .other { margin: 0; }'],
  '/data/with.mjs': js('import d from "./a.json" with { type: "json" };'),
  '/types/index.html': ['text/html', `<!doctype html>
<script type="module">
  import data from '/data/a.json' assert { type: 'json' };
  import again from '/data/a.json' assert { type: 'json' };
  import sheet from '/data/a.css' assert { type: 'css' };
  window.results = {};
  results.json = [data.list, data === again];
  results.css = [sheet instanceof CSSStyleSheet, sheet.cssRules.length,
    sheet.cssRules[0].selectorText];
  results.dynamic = (await import('/data/a.json',
    { assert: { type: 'json' } })).default === data;
  const outcome = (promise) => promise.then(() => 'loaded', (e) => e.name);
  results.failures = {
    badJson: await outcome(import('/data/bad.json', { assert: { type: 'json' } })),
    cssAsJson: await outcome(import('/data/a.css', { assert: { type: 'json' } })),
    jsonAsCss: await outcome(import('/data/a.json', { assert: { type: 'css' } })),
    noAssertion: await outcome(import('/data/a.json')),
    plainTextAsJson: await outcome(import('/data/text.json',
      { assert: { type: 'json' } })),
    unknownType: await outcome(import('/data/a.json', { assert: { type: 'wasm' } })),
    withKeyword: await outcome(import('/data/with.mjs')),
  };
  results.done = true;
</script>`],
  '/added/index.html': ['text/html', `<!doctype html>
<script>
  window.results = {};
  const add = (text, src) => {
    const map = document.createElement('script');
    map.type = 'importmap';
    if (src) map.src = src;
    map.onerror = () => { results.external = 'error event'; };
    map.textContent = text;
    document.head.append(map);
  };
  add('{ "imports": { "added": "/lib/main.mjs" } }');
  add('', '/map.json');
  const name = (promise) => promise.then((m) => m.default, (e) => e.name);
  (async () => {
    results.first = await name(import('added'));
    add('{ "imports": { "after": "/lib/other.mjs" } }');
    results.after = await name(import('after'));
    results.done = true;
  })();
</script>`],
  '/maps/index.html': ['text/html', `<!doctype html>
<script>
  window.results = {};
  window.errors = [];
  addEventListener('error', (e) => errors.push(e.error && e.error.name));
</script>
<script type="importmap">
{
  "imports": {
    "lib": "/lib/main.mjs",
    "lib/": "/lib/",
    "blocked": null,
    "bad/": "/not-a-prefix",
    "https://cdn.test/x.mjs": "/lib/cdn.mjs"
  },
  "scopes": { "/scoped/": { "lib": "/lib/other.mjs" } },
  "extra": 1
}
</script>
<script type="importmap">
{ "imports": { "lib": "/lib/ignored.mjs", "second": "../app/second.mjs" } }
</script>
<script type="importmap">{ not json</script>
<script type="importmap">[1]</script>
<script type="importmap" src="/map.json"
  onerror="results.external = 'error event'"></script>
<script type="module">
  import main from 'lib';
  import sub from 'lib/sub.mjs';
  import cdn from 'https://cdn.test/x.mjs';
  import second from 'second';
  import scoped from '/scoped/use.mjs';
  results.static = [main, sub, cdn, second, scoped];
  const failure = (specifier) => import(specifier).then(
    (m) => 'loaded ' + m.default, (e) => e.name + ': ' + e.message);
  results.failed = {
    blocked: await failure('blocked'),
    prefix: await failure('bad/x.mjs'),
    unmapped: await failure('unmapped'),
    backtrack: await failure('lib/../../escape.mjs'),
    late: await failure('late'),
  };
  results.dynamic = (await import('lib/sub.mjs')).default;
  results.resolve = [import.meta.resolve('lib'),
    import.meta.resolve('lib/a/b.mjs'), import.meta.resolve('./x.mjs')];
  try {
    import.meta.resolve('unmapped');
  } catch (e) {
    results.resolveError = e.name;
  }
  results.supports = ['classic', 'module', 'importmap', 'json', 'speculationrules',
    'text/javascript'].map((type) => HTMLScriptElement.supports(type));
  results.currentScript = document.currentScript;
  results.errors = errors;
  results.done = true;
</script>
<script type="importmap">{ "imports": { "late": "/lib/main.mjs" } }</script>
`],
};

function serve() {
  session.fromPartition('').protocol.registerStringProtocol('app',
    (request, answer) => {
      const { pathname } = new URL(request.url);
      const source = sources[pathname];
      if (!source) return answer({ statusCode: 404, data: '' });
      answer({ mimeType: source[0], data: source[1] });
    });
}

async function open(url) {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const messages = [];
  contents.on('page-console-log', (event) =>
    messages.push(`${event.level}: ${event.message}`));
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
  let results = null;
  for (let i = 0; i < 400; i++) {
    results = await contents.mainFrame.runScriptInWindow('window.results');
    if (results && results.done) break;
    await tick();
  }
  return { window, results, messages };
}

async function importMaps() {
  const { window, results, messages } = await open('app://host/maps/index.html');
  expect('mapped static imports', results.static,
    ['main', 'sub', 'cdn', 'second', 'other']);
  // Keys in order: the page's answer comes back with its keys sorted.
  expect('failed imports', results.failed, {
    backtrack: 'TypeError: Failed to resolve module specifier ' +
      '"lib/../../escape.mjs": it leaves its mapped prefix "lib/".',
    blocked: 'TypeError: Failed to resolve module specifier "blocked": ' +
      'its mapping for "blocked" is blocked by the import map.',
    late: 'TypeError: Failed to resolve module specifier "late". ' +
      'Relative references must start with either "/", "./", or "../".',
    prefix: 'TypeError: Failed to resolve module specifier "bad/x.mjs": ' +
      'its mapping for "bad/" is blocked by the import map.',
    unmapped: 'TypeError: Failed to resolve module specifier "unmapped". ' +
      'Relative references must start with either "/", "./", or "../".',
  });
  expect('mapped import()', results.dynamic, 'sub');
  expect('import.meta.resolve', results.resolve, ['app://host/lib/main.mjs',
    'app://host/lib/a/b.mjs', 'app://host/maps/x.mjs']);
  expect('import.meta.resolve of a bare name', results.resolveError, 'TypeError');
  expect('refused maps', [results.errors, results.external],
    [['SyntaxError', 'TypeError'], 'error event']);
  expect('supports', results.supports, [true, true, true, false, false, false]);
  expect('currentScript in a module', results.currentScript, null);
  const warned = (text) => messages.some((m) => m.startsWith('warning: ') &&
    m.includes(text));
  expect('warnings', ['Invalid top-level key "extra"',
    'The address of "blocked"', 'The address of the prefix "bad/"',
    'already names "lib"',
    'after module script load'].map(warned), [true, true, true, true, true]);
  window.destroy();
  // Maps a script adds count until a module begins to load.
  const added = await open('app://host/added/index.html');
  expect('script-added maps', [added.results.first, added.results.after,
    added.results.external, added.messages.some((m) =>
      m.startsWith('warning: ') && m.includes('after module script load'))],
  ['main', 'TypeError', 'error event', true]);
  added.window.destroy();
}


// Module workers on a loopback page; a second server is another origin,
// answering with CORS headers only for `/cors/`.
const workerSources = {
  '/w/main.mjs': `import dep from './dep.mjs';
    import data from './data.json' assert { type: 'json' };
    const failure = (specifier) => import(specifier).then(
      () => 'loaded', (e) => e.name);
    let importScriptsError = 'none';
    try { importScripts('./classic.js'); } catch (e) { importScriptsError = e.name; }
    postMessage({
      dep, json: data.n, name: self.name,
      jsonAsScript: await failure('./data.json'),
      plainTextAsJson: await import('./text.txt', { assert: { type: 'json' } })
        .then(() => 'loaded', (e) => e.name), meta: import.meta.url,
      resolved: import.meta.resolve('./x.mjs'),
      dynamic: (await import('./dyn.mjs')).default,
      cors: (await import(OTHER + '/cors/m.mjs')).default,
      noCors: await failure(OTHER + '/plain/m.mjs'),
      bare: await failure('bare-name'),
      missing: await failure('./missing.mjs'),
      importScriptsError,
      hasDocument: typeof document,
    });`,
  '/w/dep.mjs': 'export default "dep";',
  '/w/data.json': '{ "n": 7 }',
  '/w/text.txt': '{ "n": 8 }',
  '/w/dyn.mjs': 'export default "dynamic";',
  '/w/classic.js': 'self.classicRan = true;',
  '/w/throws.mjs': 'throw new RangeError("module worker threw");',
  '/w/syntax.mjs': 'export default {;',
  '/w/broken-import.mjs': 'import "./missing.mjs"; postMessage("ran");',
  '/page.html': '<!doctype html><title>workers</title>',
};
const otherSources = {
  '/cors/m.mjs': 'export default "cross-origin";',
  '/plain/m.mjs': 'export default "not allowed";',
};

function listen(handler) {
  const server = http.createServer(handler);
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function moduleWorkers() {
  const other = await listen((request, response) => {
    const source = otherSources[request.url];
    if (!source) { response.writeHead(404); return response.end(); }
    const headers = { 'Content-Type': 'text/javascript' };
    if (request.url.startsWith('/cors/')) {
      headers['Access-Control-Allow-Origin'] = request.headers.origin || '*';
    }
    response.writeHead(200, headers);
    response.end(source);
  });
  const otherOrigin = `http://127.0.0.1:${other.address().port}`;
  const own = await listen((request, response) => {
    const source = workerSources[request.url];
    if (!source) { response.writeHead(404); return response.end(); }
    const types = { html: 'text/html', json: 'application/json',
      txt: 'text/plain' };
    response.writeHead(200, { 'Content-Type':
      types[request.url.split('.').pop()] || 'text/javascript' });
    response.end(source.replaceAll('OTHER', JSON.stringify(otherOrigin)));
  });
  const origin = `http://127.0.0.1:${own.address().port}`;
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(`${origin}/page.html`, {});
  });
  const results = await contents.mainFrame.runScriptInWindow(`(async () => {
    const first = (worker) => new Promise((resolve) => {
      worker.onmessage = (e) => resolve(e.data);
      worker.onerror = (e) => resolve(['error', e instanceof ErrorEvent,
        String(e.message)]);
    });
    const results = {};
    results.main = await first(new Worker('/w/main.mjs',
      { type: 'module', name: 'modular' }));
    const blob = URL.createObjectURL(new Blob([
      'const m = await import(' + JSON.stringify(location.origin + '/w/dep.mjs') +
      '); postMessage([m.default, import.meta.url.startsWith("blob:")]);'],
      { type: 'text/javascript' }));
    results.blob = await first(new Worker(blob, { type: 'module' }));
    // A data: module has an opaque origin: relative names do not resolve.
    results.data = await first(new Worker('data:text/javascript,' +
      encodeURIComponent('postMessage([import.meta.url.slice(0, 5), ' +
      'await import("./dep.mjs").then(() => "loaded", (e) => e.name)])'),
      { type: 'module' }));
    results.classicName = await first(new Worker(URL.createObjectURL(
      new Blob(['postMessage(self.name)'])), { name: 'plain' }));
    results.throws = await first(new Worker('/w/throws.mjs', { type: 'module' }));
    results.syntax = await first(new Worker('/w/syntax.mjs', { type: 'module' }));
    results.brokenImport = await first(new Worker('/w/broken-import.mjs',
      { type: 'module' }));
    try {
      new Worker('/w/dep.mjs', { type: 'shared' });
      results.badType = 'constructed';
    } catch (e) {
      results.badType = e.name;
    }
    return results;
  })()`);
  expect('module worker', results.main, {
    bare: 'TypeError', cors: 'cross-origin', dep: 'dep', dynamic: 'dynamic',
    hasDocument: 'undefined', importScriptsError: 'TypeError', json: 7,
    // A worker's scripts load without their MIME type: JSON is compiled.
    jsonAsScript: 'SyntaxError', meta: `${origin}/w/main.mjs`,
    missing: 'TypeError', name: 'modular', noCors: 'TypeError',
    plainTextAsJson: 'TypeError', resolved: `${origin}/w/x.mjs`,
  });
  expect('blob module worker', results.blob, ['dep', true]);
  expect('data: module worker', results.data, ['data:', 'TypeError']);
  expect('classic worker name', results.classicName, 'plain');
  expect('worker errors', [results.throws[0], results.throws[1],
    results.throws[2].includes('RangeError: module worker threw'),
    results.syntax[0], results.syntax[2].includes('SyntaxError'),
    results.brokenImport[0]], ['error', true, true, 'error', true, 'error']);
  expect('worker type', results.badType, 'TypeError');
  window.destroy();
  own.close();
  other.close();
}

// JSON and CSS modules: the asserted type decides, and the answer's MIME
// type must be that type's.
async function moduleTypes() {
  const { window, results } = await open('app://host/types/index.html');
  expect('json module', results.json, [[1, 2, 3], true]);
  expect('css module', results.css, [true, 2, '.box']);
  expect('json import()', results.dynamic, true);
  expect('refused modules', results.failures, {
    badJson: 'SyntaxError', cssAsJson: 'TypeError', jsonAsCss: 'TypeError',
    noAssertion: 'TypeError', plainTextAsJson: 'TypeError',
    unknownType: 'TypeError', withKeyword: 'SyntaxError',
  });
  window.destroy();
}

app.whenReady().then(async () => {
  serve();
  for (const check of [importMaps, moduleWorkers, moduleTypes]) {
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
