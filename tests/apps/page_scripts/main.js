// A page's scripts load through the factories its frame was given: classic
// and module scripts from its folder (or from app.tova when packed) in the
// engine's order, a missing one firing its element's error event, and its
// workers' scripts; then a page of a privileged "app" scheme whose scripts
// and fetches reach the main script's handler. Prints what the pages saw,
// a line each, and exits 1 when a check failed.
const http = require('http');
const path = require('path');
const { app, protocol, session, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true,
    corsEnabled: true } },
]);

const failures = [];
const expect = (name, actual, expected) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    failures.push(`${name}: ${JSON.stringify(actual)}`);
  }
};
const tick = () => new Promise((resolve) => setTimeout(resolve, 20));

// What `expression` gives in the page once it has `length` lines (or
// after a while).
async function linesOf(window, expression, length) {
  const frame = window.webContents.mainFrame;
  let lines = [];
  for (let i = 0; i < 100; i++) {
    lines = await frame.runScriptInWindow(expression);
    if (lines.length >= length) break;
    await tick();
  }
  return lines;
}

// The page's trace, after loading `url`.
async function traceOf(window, url, length) {
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return linesOf(window, 'window.trace || []', length);
}

async function filePage(window) {
  const expected = [
    'inline first',
    'first.js',
    'current script: lib/first.js',
    'first.js: load event',
    'a data URL',
    'missing.js: error event',
    'inline after: boolean, current script: this one',
    'dep.mjs evaluated',
    'main.mjs: from dep.mjs',
    'deferred.js',
    'broken.mjs: error event',
    'inline module: from dep.mjs',
    'DOMContentLoaded',
  ];
  const trace = await traceOf(window,
    'file://' + path.join(__dirname, 'index.html'), expected.length);
  trace.forEach((line) => console.log(`file page: ${line}`));
  expect('file-page', trace, expected);
  const workers = (await linesOf(window, 'workerTrace', 2)).sort();
  workers.forEach((line) => console.log(`file page: ${line}`));
  expect('workers', workers,
    ['absent.js: error event', 'worker.js: ping pong 2, 3 back, sent 0']);
  expect('worker ports', (await linesOf(window, 'portTrace', 5)).sort(), [
    "page's port closed", "page's port: ping pong", "worker's port closed",
    "worker's port: hello back", 'worker: take 1, 1 port']);
}

// The page's script, its fetches and a failed script all reach the
// handler; "app" is registered standard, secure and CORS-enabled, "plain"
// is not.
const kLibScript = `
trace.push('lib.js from the handler');
fetch('/data.json')
  .then((response) => response.json().then((data) => {
    trace.push(\`fetched \${data.value}: \${response.status} \${response.ok}\`);
  }))
  .then(() => fetch('nothing.json'))
  .then((response) => trace.push(\`fetched nothing: \${response.status}\`))
  .then(() => fetch('plain://host/data.json'))
  .catch((e) => trace.push(\`fetch of plain: \${e.name}\`));
`;

async function appPage(window, port) {
  const served = [];
  const held = [];
  const p = session.fromPartition('').protocol;
  p.registerStringProtocol('app', (request, answer) => {
    const { pathname } = new URL(request.url);
    served.push(pathname);
    if (pathname === '/index.html') {
      answer({ mimeType: 'text/html', data: [
        '<!doctype html>',
        '<script>window.trace = [origin, `secure ${isSecureContext}`];',
        '</script>',
        '<script src="/lib.js"></script>',
        `<script src="http://127.0.0.1:${port}/remote.js"></script>`,
        '<script src="https://example.test/intercepted.js"></script>',
        '<script src="/gone.js" ',
        '  onerror="trace.push(\'gone.js: error event\')"></script>',
      ].join('\n') });
    } else if (pathname === '/lib.js') {
      answer({ mimeType: 'text/javascript', data: kLibScript });
    } else if (pathname === '/data.json') {
      answer({ mimeType: 'application/json', data: '{"value": 42}' });
    } else if (pathname === '/nothing.json') {
      answer({ statusCode: 404, data: '' });
    } else if (pathname === '/stuck.html') {
      answer({ mimeType: 'text/html',
        data: '<script src="/never.js"></script>' });
    } else if (pathname === '/never.js') {
      held.push(answer);
    } else {
      answer({ error: -6 });
    }
  });
  // The frame's network factory sits behind the interceptors.
  p.interceptStringProtocol('https', (request, answer) => {
    answer({ mimeType: 'text/javascript',
      data: `trace.push('intercepted ${new URL(request.url).pathname}');` });
  });
  p.registerStringProtocol('plain', (request, answer) => {
    served.push(request.url);
    answer({ mimeType: 'text/html', data:
      '<script>window.trace = [origin, `secure ${isSecureContext}`];</script>',
    });
  });
  const expected = ['app://host', 'secure true', 'lib.js from the handler',
    'remote.js from the loopback server', 'intercepted /intercepted.js',
    'gone.js: error event', 'fetched 42: 200 true', 'fetched nothing: 404',
    'fetch of plain: TypeError'];
  // The fetches answer in their own time: the lines are compared sorted.
  let trace = (await traceOf(window, 'app://host/index.html',
    expected.length)).sort();
  trace.forEach((line) => console.log(`app page: ${line}`));
  expect('app-page', trace, expected.sort());
  p.uninterceptProtocol('https');
  expect('app-served', [...served].sort(), ['/data.json', '/gone.js',
    '/index.html', '/lib.js', '/nothing.json']);
  // A document whose script never comes is replaced all the same, and the
  // script's late answer reaches nothing.
  window.webContents.loadPage('app://host/stuck.html', {});
  while (!served.includes('/never.js')) await tick();
  trace = await traceOf(window, 'plain://host/index.html', 2);
  held.forEach((answer) => answer({ data: 'trace.push("too late")' }));
  await tick();
  trace = await linesOf(window, 'window.trace', 2);
  trace.forEach((line) => console.log(`plain page: ${line}`));
  expect('plain-page', trace, ['null', 'secure false']);
}

// An http(s) script goes to the frame's network factory.
const server = http.createServer((req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/javascript' });
  res.end("trace.push('remote.js from the loopback server');");
});

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const window = new WebPageWindow({ show: false });
  try {
    await filePage(window);
    await appPage(window, server.address().port);
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  window.destroy();
  server.close();
  if (failures.length) {
    process.stderr.write(`failed: ${failures.join(' | ')}\n`);
    process.exit(1);
  }
  app.quit();
});
