// Subresource integrity, seen by pages on a loopback server (127.0.0.1 the
// page's origin, localhost another): classic and module scripts, style
// sheets and fetch run or apply only when their body matches the digests
// their element or request names (the strongest algorithm counts, any of
// its digests may match, an unknown algorithm is no check); a mismatch
// blocks with an error event or a TypeError and a console error. Another
// origin's body is checked only when it came in cors mode with the
// server's leave. An import map's integrity checks the module scripts
// whose element names none, and their imports. Prints "FAILED <name>: <why>" for each check that does
// not hold, then exits 1.
const crypto = require('crypto');
const http = require('http');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let port = 0;
const other = () => `http://localhost:${port}`;

const digest = (algorithm, text) =>
  `${algorithm}-${crypto.createHash(algorithm).update(text).digest('base64')}`;
const script = (name) => `window.ran.push('${name}');`;
const sheet = 'p { color: rgb(1, 2, 3); }';
const json = '{"a":1}';

// [name, script attributes, served from the other origin]: whether the
// script ran, and which of load/error its element heard.
const scriptRows = [
  ['sha256', () => `integrity="${digest('sha256', script('sha256'))}"`],
  ['sha384', () => `integrity="${digest('sha384', script('sha384'))}"`],
  ['sha512', () => `integrity="${digest('sha512', script('sha512'))}"`],
  ['wrong', () => `integrity="${digest('sha256', 'something else')}"`],
  ['one of several', () => `integrity="${digest('sha256', 'x')} ` +
    `${digest('sha256', script('one of several'))}?opt"`],
  ['strongest counts', () => `integrity="${digest('sha256',
    script('strongest counts'))} ${digest('sha512', 'x')}"`],
  ['unknown algorithm', () => 'integrity="md5-AAAA sha1-BBBB"'],
  ['base64url', () => `integrity="${digest('sha256', script('base64url'))
    .replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')}"`],
  ['cross no-cors', () =>
    `integrity="${digest('sha256', script('cross no-cors'))}"`, true],
  ['cross cors', () => `crossorigin="anonymous" ` +
    `integrity="${digest('sha256', script('cross cors'))}"`, true],
  ['cross refused', () => `crossorigin integrity="${digest('sha256',
    script('cross refused'))}"`, true],
];

const pages = {
  '/scripts': () => `<script>window.ran = []; window.heard = {};</script>
${scriptRows.map(([name, attributes, cross]) =>
    `<script src="${cross ? other() : ''}/s.js?name=${encodeURIComponent(name)}"
  ${attributes()} onload="heard['${name}'] = 'load'"
  onerror="heard['${name}'] = 'error'"></script>`).join('\n')}
<script type="module" src="/m.js?name=module" integrity="${
  digest('sha384', script('module'))}"></script>
<script type="module" src="/m.js?name=bad%20module" integrity="${
  digest('sha384', 'no')}" onerror="heard['bad module'] = 'error'"></script>
<script type="module">window.ran.push('inline module');</script>
<script>
for (const [name, integrity] of [
  ['inserted', '${digest('sha256', script('inserted'))}'],
  ['inserted wrong', '${digest('sha256', 'no')}']]) {
  const element = document.createElement('script');
  element.src = '/s.js?name=' + encodeURIComponent(name);
  element.integrity = integrity;
  element.setAttribute('integrity', integrity);
  element.onload = () => { heard[name] = 'load'; };
  element.onerror = () => { heard[name] = 'error'; };
  document.head.append(element);
}
</script>`,
  '/sheets': () => `<link rel="stylesheet" href="/c.css" integrity="${
    digest('sha256', sheet)}" onload="heard.good = 'load'">
<link rel="stylesheet" href="/c.css?bad" integrity="${
  digest('sha256', 'no')}" onerror="heard.bad = 'error'">
<p>text</p><script>window.heard = {};</script>`,
  '/fetches': () => '<p>fetches</p>',
  '/mapped': () => `<script type="importmap">{"integrity": {
  "/m.js?name=mapped": "${digest('sha256', script('mapped'))}",
  "/m.js?name=mappedwrong": "${digest('sha256', 'no')}",
  "./m.js?name=imported": "${digest('sha384', script('imported'))}",
  "/m.js?name=importedwrong": "${digest('sha256', 'no')}",
  "/m.js?name=own": "${digest('sha256', 'no')}",
  "/m.js?name=skipped": 5}}</script>
<script>window.ran = []; window.heard = {};</script>
<script type="module" src="/m.js?name=mapped"></script>
<script type="module" src="/m.js?name=mappedwrong"
  onerror="heard.mappedwrong = 'error'"></script>
<script type="module" src="/m.js?name=own"
  integrity="${digest('sha256', script('own'))}"></script>
<script type="module" src="/m.js?name=skipped"></script>
<script type="module">import '/m.js?name=imported';
window.ran.push('importer');</script>
<script type="module">import '/m.js?name=importedwrong';
window.ran.push('wrong importer');</script>
<script type="module">window.ran.push('last');</script>`,
};

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://host');
  const name = url.searchParams.get('name');
  const page = pages[url.pathname];
  if (page) {
    response.setHeader('Content-Type', 'text/html');
    response.end(page());
    return;
  }
  // Only the cors row's server lets the page read its answer.
  if (name !== 'cross refused') {
    response.setHeader('Access-Control-Allow-Origin', '*');
  }
  if (url.pathname === '/s.js' || url.pathname === '/m.js') {
    response.setHeader('Content-Type', 'text/javascript');
    response.end(script(name));
  } else if (url.pathname === '/c.css') {
    response.setHeader('Content-Type', 'text/css');
    response.end(sheet);
  } else if (url.pathname === '/j') {
    response.setHeader('Content-Type', 'application/json');
    response.end(json);
  } else {
    response.statusCode = 404;
    response.end();
  }
});

async function load(contents, url) {
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}
const run = (contents, script) => contents.mainFrame.runScriptInWindow(script);

async function scriptChecks(contents, consoleErrors) {
  await load(contents, `http://127.0.0.1:${port}/scripts`);
  for (let i = 0; i < 200; i++) {
    if (await run(contents, `ran.includes('inline module') &&
      heard['bad module'] !== undefined &&
      heard['inserted wrong'] !== undefined`)) break;
    await sleep(10);
  }
  const [ran, heard] = await run(contents, '[window.ran, window.heard]');
  const blocked = ['wrong', 'strongest counts', 'cross no-cors',
    'cross refused'];
  const seen = {};
  const expected = {};
  for (const [name] of scriptRows) {
    seen[name] = [ran.includes(name), heard[name]];
    expected[name] = blocked.includes(name) ? [false, 'error']
      : [true, 'load'];
  }
  for (const name of ['inserted', 'inserted wrong']) {
    seen[name] = [ran.includes(name), heard[name]];
  }
  expected.inserted = [true, 'load'];
  expected['inserted wrong'] = [false, 'error'];
  seen.module = [ran.includes('module')];
  expected.module = [true];
  seen['bad module'] = [ran.includes('bad module'), heard['bad module']];
  expected['bad module'] = [false, 'error'];
  expect('scripts (ran, event)', seen, expected);
  expect('a console error names the refused script', consoleErrors.some(
    (text) => text.includes("'integrity'") && text.includes('name=wrong') &&
      text.includes(digest('sha256', script('wrong')).slice(7))), true);
}

async function sheetChecks(contents) {
  await load(contents, `http://127.0.0.1:${port}/sheets`);
  const state = await run(contents, `[[heard.good, heard.bad],
    document.styleSheets.length,
    getComputedStyle(document.querySelector('p')).color]`);
  expect('style sheets', state, [['load', 'error'], 1,
    'rgb(1, 2, 3)']);
}

async function fetchChecks(contents) {
  await load(contents, `http://127.0.0.1:${port}/fetches`);
  const results = await run(contents, `(async () => {
    const outcome = (promise) => promise.then((r) => r.text(),
      (error) => error.name);
    return [
      new Request('/j', { integrity: '${digest('sha512', json)}' })
        .integrity === '${digest('sha512', json)}',
      await outcome(fetch('/j', { integrity: '${digest('sha256', json)}' })),
      await outcome(fetch('/j', { integrity: '${digest('sha256', 'no')}' })),
      await outcome(fetch('/j', { integrity: 'sha999-abc' })),
      await outcome(fetch('${other()}/j',
        { integrity: '${digest('sha256', json)}' })),
      await outcome(fetch('${other()}/j', { mode: 'no-cors',
        integrity: '${digest('sha256', json)}' })),
    ];
  })()`);
  expect('fetch integrity', results,
    [true, json, 'TypeError', json, json, 'TypeError']);
}

async function mapChecks(contents) {
  await load(contents, `http://127.0.0.1:${port}/mapped`);
  for (let i = 0; i < 200; i++) {
    if (await run(contents, `ran.includes('last') &&
      heard.mappedwrong !== undefined`)) break;
    await sleep(10);
  }
  const ran = await run(contents, 'window.ran');
  expect('import map integrity (ran)', ['mapped', 'mappedwrong', 'own',
    'skipped', 'imported', 'importer', 'importedwrong', 'wrong importer']
    .map((name) => [name, ran.includes(name)]), [['mapped', true],
    ['mappedwrong', false], ['own', true], ['skipped', true],
    ['imported', true], ['importer', true], ['importedwrong', false],
    ['wrong importer', false]]);
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const consoleErrors = [];
  contents.on('page-console-log', (event) => {
    if (event.level === 'error') consoleErrors.push(event.message);
  });
  try {
    await scriptChecks(contents, consoleErrors);
    await sheetChecks(contents);
    await fetchChecks(contents);
    await mapChecks(contents);
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  window.destroy();
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
