// A page served over loopback http registers service workers through
// navigator.serviceWorker: the registration resolves, ready follows, the
// session's serviceWorkers sees it and its worker running, the lookups list
// it, and scripts the rules refuse reject as a page expects. Each failed
// check prints "FAILED <name>: <why>"; the app then exits 1.
const assert = require('assert');
const http = require('http');
const { app, WebPageWindow, session } = require('vireo');

app.on('window-all-closed', () => {});

const scripts = {
  '/app/sw.js': "self.onmessage = () => {};",
  '/app/throws.js': "throw new Error('no');",
  '/app/deep/sw.js': "self.onmessage = () => {};",
};
const server = http.createServer((request, response) => {
  if (request.url === '/app/page.html') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<!doctype html><title>page</title>');
    return;
  }
  if (request.url === '/app/plain.txt') {
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.end('self.x = 1;');
    return;
  }
  const script = scripts[request.url];
  response.writeHead(script ? 200 : 404,
                     { 'Content-Type': 'text/javascript' });
  response.end(script || '');
});
const listen = () => new Promise((resolve) =>
  server.listen(0, '127.0.0.1', () =>
    resolve(`http://127.0.0.1:${server.address().port}`)));

const tick = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(what, condition, ms = 5000) {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await tick(10);
  }
}

app.whenReady().then(async () => {
  const origin = await listen();
  const workers = session.fromPartition('').serviceWorkers;
  const completed = [];
  workers.on('registration-completed', (event, details) =>
    completed.push(details.scope));
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/app/page.html`, {});
  });
  const run = (code) => window.webContents.mainFrame.runScriptInWindow(code);
  // A rejection as "<name>: <message>".
  const outcome = (code) => run(`(${code}).then(
    (r) => 'resolved ' + (r && r.scope),
    (e) => (e instanceof DOMException ? 'DOMException ' : '') + e.name +
        ': ' + e.message)`);

  const checks = {
    async 'the container is there and controls nothing'() {
      assert.deepStrictEqual(await run(`[typeof navigator.serviceWorker,
        navigator.serviceWorker.controller]`), ['object', null]);
    },
    async 'register resolves relative URLs against the document'() {
      const registration = await run(`navigator.serviceWorker
        .register('sw.js').then((r) => [r.scope, r.active && r.active.scriptURL,
          r.active && r.active.state])`);
      assert.deepStrictEqual(registration,
        [`${origin}/app/`, `${origin}/app/sw.js`, 'activated']);
      assert.ok(completed.includes(`${origin}/app/`), completed.join());
    },
    async 'ready gives the registration of the page'() {
      assert.deepStrictEqual(await run(`navigator.serviceWorker.ready.then(
        (r) => [r.scope, r.active.state])`), [`${origin}/app/`, 'activated']);
    },
    async 'the session sees the worker running'() {
      await until('the worker running', () =>
        Object.values(workers.getAllRunning()).some(
          (info) => info.scope === `${origin}/app/`));
      const [info] = Object.values(workers.getAllRunning()).filter(
        (i) => i.scope === `${origin}/app/`);
      assert.strictEqual(info.scriptUrl, `${origin}/app/sw.js`);
    },
    async 'refusals reject as a page expects'() {
      const cases = [
        ['http://elsewhere.test/app/sw.js', undefined,
          /^DOMException SecurityError: .*origin of the provided scriptURL/],
        ['sw.js', 'http://elsewhere.test/app/',
          /^DOMException SecurityError: .*origin of the provided scope/],
        ['deep/sw.js', './', /^DOMException SecurityError: .*max scope/],
        ['missing.js', undefined, /^TypeError: .*bad HTTP response code \(404\)/],
        ['plain.txt', undefined,
          /^DOMException SecurityError: .*unsupported MIME type \('text\/plain'\)/],
        ['throws.js', './throws/', /^TypeError: .*evaluation failed/],
        ['http://[', undefined, /^TypeError: .*not valid/],
      ];
      for (const [script, scope, expected] of cases) {
        const options = scope === undefined ? '' : `, { scope: '${scope}' }`;
        const result = await outcome(
          `navigator.serviceWorker.register('${script}'${options})`);
        assert.match(result, expected, `${script} ${scope}`);
      }
    },
    async 'lookups list what the page registered'() {
      await run(`navigator.serviceWorker.register('deep/sw.js')`);
      assert.deepStrictEqual(await run(`navigator.serviceWorker
        .getRegistrations().then((list) => list.map((r) => r.scope).sort())`),
        [`${origin}/app/`, `${origin}/app/deep/`]);
      assert.deepStrictEqual(await run(`Promise.all([
        navigator.serviceWorker.getRegistration('deep/page.html'),
        navigator.serviceWorker.getRegistration(),
        navigator.serviceWorker.getRegistration('/elsewhere/'),
      ]).then((list) => list.map((r) => r === undefined ? 'none' : r.scope))`),
        [`${origin}/app/deep/`, `${origin}/app/`, 'none']);
      assert.deepStrictEqual(await run(`Promise.all([
        navigator.serviceWorker.getRegistration(),
        navigator.serviceWorker.ready,
      ]).then(([a, b]) => a === b)`), true);
      assert.match(await outcome(`navigator.serviceWorker
        .getRegistration('http://elsewhere.test/')`),
        /^DOMException SecurityError: .*documentURL/);
    },
  };

  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  server.close();
  if (!failed) console.log('all checks passed');
  process.exit(failed ? 1 : 0);
});
