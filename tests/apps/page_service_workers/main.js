// A page served over loopback http registers service workers through
// navigator.serviceWorker: the registration resolves while its worker
// installs, the worker's install and activate events hold it with
// waitUntil and the page's objects follow its states, ready follows, the
// session's serviceWorkers sees it and its worker running, the lookups list
// it, scripts the rules refuse reject as a page expects, updates fetch the
// script again, unregistering removes one registration, and the page's
// messages reach its worker. Each failed check prints "FAILED <name>:
// <why>"; the app then exits 1.
const assert = require('assert');
const http = require('http');
const { app, WebPageWindow, session } = require('vireo');
const control = process._linkedBinding('session_test');

app.on('window-all-closed', () => {});

// The install waits for a timer, so the page sees the worker installing.
const lifecycle = `
  const seen = [];
  self.addEventListener('install', (event) => {
    seen.push('install');
    event.waitUntil(new Promise((resolve) => setTimeout(resolve, 100)));
  });
  self.addEventListener('activate', (event) => {
    seen.push('activate');
    event.waitUntil(self.skipWaiting());
  });
  self.addEventListener('message', (event) => {
    // Once the event is over, waitUntil throws.
    setTimeout(() => {
      let late = 'none';
      try { event.waitUntil(Promise.resolve()); }
      catch (error) { late = error.name; }
      event.ports[0].postMessage({
        seen, data: event.data, late,
        source: [event.source.type, event.source.url, event.source.frameType,
                 typeof event.source.id],
        origin: event.origin,
      });
    });
  });`;
let version = 1;
const scripts = {
  '/app/sw.js': () => "self.onmessage = () => {};",
  '/app/throws.js': () => "throw new Error('no');",
  '/app/deep/sw.js': () => "self.onmessage = () => {};",
  '/app/life/sw.js': () => lifecycle,
  '/app/refused/sw.js': () => `self.oninstall = (event) =>
      event.waitUntil(Promise.reject(new Error('refused')));`,
  '/app/versioned/sw.js': () => `// version ${version}`,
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
  response.end(script ? script() : '');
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
  const workers_session = session.fromPartition('');
  const workers = workers_session.serviceWorkers;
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
        .register('sw.js').then((r) => [r.scope, r.installing.scriptURL,
          r.installing.state, r.active])`);
      assert.deepStrictEqual(registration,
        [`${origin}/app/`, `${origin}/app/sw.js`, 'installing', null]);
      await until('registration-completed', () =>
        completed.includes(`${origin}/app/`));
    },
    async 'a worker installs and activates through its events'() {
      const states = await run(`new Promise((resolve) => {
        const log = [];
        navigator.serviceWorker.register('life/sw.js').then((r) => {
          const worker = r.installing;
          log.push('resolved ' + worker.state);
          r.addEventListener('updatefound', () =>
            log.push('updatefound ' + (r.installing === worker)));
          worker.addEventListener('statechange', () => {
            log.push(worker.state + ' ' +
                [r.installing, r.waiting, r.active].map(
                    (w) => w === worker ? 'it' : String(w)).join());
            if (worker.state === 'activated') resolve(log);
          });
        });
      })`);
      assert.deepStrictEqual(states, [
        'resolved installing', 'updatefound true', 'installed null,it,null',
        'activating null,null,it', 'activated null,null,it']);
    },
    async 'a rejected install leaves nothing registered'() {
      const result = await run(`navigator.serviceWorker
        .register('refused/sw.js').then((r) => new Promise((resolve) => {
          const worker = r.installing;
          worker.onstatechange = () => {
            if (worker.state !== 'redundant') return;
            navigator.serviceWorker.getRegistrations().then((list) =>
              resolve([r.installing, list.some((x) => x === r)]));
          };
        }))`);
      assert.deepStrictEqual(result, [null, false]);
      assert.ok(!completed.includes(`${origin}/app/refused/`), completed.join());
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
      // The page's child of the site runs it.
      assert.strictEqual(info.renderProcessId,
                         window.webContents.getProcessId());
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
        [`${origin}/app/`, `${origin}/app/deep/`, `${origin}/app/life/`]);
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
    async 'update fetches the script again'() {
      const result = await run(`(async () => {
        const r = await navigator.serviceWorker.register('versioned/sw.js');
        await new Promise((resolve) => {
          const check = () => r.active && r.active.state === 'activated' ?
              resolve() : setTimeout(check, 10);
          check();
        });
        const first = r.active;
        let found = 0;
        r.onupdatefound = () => { found++; };
        const same = await r.update();
        return [same === r, r.active === first, r.installing, found];
      })()`);
      assert.deepStrictEqual(result, [true, true, null, 0]);
      version = 2;
      const changed = await run(`(async () => {
        const r = await navigator.serviceWorker.getRegistration('versioned/');
        const first = r.active;
        const firstStates = [];
        first.onstatechange = () => firstStates.push(first.state);
        await r.update();
        const next = r.installing;
        await new Promise((resolve) => {
          next.onstatechange = () => next.state === 'activated' && resolve();
        });
        await new Promise((resolve) => setTimeout(resolve, 50));
        return [r.active === next, next !== first, firstStates];
      })()`);
      assert.deepStrictEqual(changed, [true, true, ['redundant']]);
    },
    async 'unregister removes one registration'() {
      const result = await run(`(async () => {
        const r = await navigator.serviceWorker.getRegistration('versioned/');
        const active = r.active;
        const states = [];
        active.onstatechange = () => states.push(active.state);
        const first = await r.unregister();
        const again = await r.unregister();
        await new Promise((resolve) => setTimeout(resolve, 50));
        const left = await navigator.serviceWorker.getRegistrations();
        return [first, again, states, r.active,
          left.map((x) => x.scope).sort()];
      })()`);
      assert.deepStrictEqual(result, [true, false, ['redundant'], null,
        [`${origin}/app/`, `${origin}/app/deep/`,
                      `${origin}/app/life/`]]);
      await until('the unregistered worker stopped', () =>
        !Object.values(workers.getAllRunning()).some(
          (info) => info.scope === `${origin}/app/versioned/`));
    },
    async 'a page messages its worker with ports'() {
      const reply = await run(`(async () => {
        const r = await navigator.serviceWorker.getRegistration('life/');
        const channel = new MessageChannel();
        const answer = new Promise((resolve) => {
          channel.port1.onmessage = (event) => resolve(event.data);
        });
        r.active.postMessage({ text: 'hi', list: [1, 2], when: new Date(5) },
                             [channel.port2]);
        const reply = await answer;
        reply.when = reply.data.when instanceof Date && reply.data.when.getTime();
        return reply;
      })()`);
      assert.deepStrictEqual(reply.data.list, [1, 2]);
      assert.strictEqual(reply.data.text, 'hi');
      assert.strictEqual(reply.when, 5);
      assert.deepStrictEqual(reply.seen, ['install', 'activate']);
      assert.deepStrictEqual(reply.source, ['window',
        `${origin}/app/page.html`, 'top-level', 'string']);
      assert.strictEqual(reply.origin, origin);
      assert.strictEqual(reply.late, 'InvalidStateError');
      assert.match(await run(`(async () => {
        const r = await navigator.serviceWorker.getRegistration('life/');
        try { r.active.postMessage(() => {}); return 'sent'; }
        catch (error) { return error.name; }
      })()`), /DataCloneError/);
    },
    async 'a page reaches no registration of another origin'() {
      // Another origin's worker in the same session, which would log what
      // it is sent.
      const other = 'http://elsewhere.test/app/';
      await control.registerServiceWorker(workers_session, other,
        other + 'sw.js', "self.onmessage = (e) => console.log('got ' + e.data);");
      const versionId = Number(Object.keys(workers.getAllRunning()).find(
        (id) => workers.getAllRunning()[id].scope === other));
      assert.ok(versionId > 0, 'the other origin\'s worker runs');
      assert.notStrictEqual(workers.getAllRunning()[versionId].renderProcessId,
                            window.webContents.getProcessId());
      const messages = [];
      workers.on('console-message', (event, details) =>
        messages.push(details.message));
      const results = await run(`(async () => {
        const outcome = (promise) => promise.then(
          (value) => 'resolved ' + value, (error) => error.name);
        const { prototype } = (await navigator.serviceWorker
          .getRegistration()).constructor;
        const forged = { scope: '${other}' };
        const worker = (await navigator.serviceWorker.getRegistration())
          .active.constructor.prototype;
        worker.postMessage.call({ _id: '${versionId}', state: 'activated' },
                                'forged');
        return [await outcome(prototype.unregister.call(forged)),
                await outcome(prototype.update.call(forged))];
      })()`);
      assert.deepStrictEqual(results, ['SecurityError', 'SecurityError']);
      await tick(200);
      assert.deepStrictEqual(messages, []);
      assert.ok(workers.getAllRunning()[versionId] ||
                workers.getWorkerFromVersionId(versionId));
    },
    async 'a worker goes with the page whose child ran it'() {
      const scope = `${origin}/app/`;
      const page = window.webContents.getProcessId();
      const running = () => Object.values(workers.getAllRunning()).some(
        (info) => info.scope === scope);
      window.close();
      await until('the worker stopped', () => !running());
      const started = await workers.startWorkerForScope(scope);
      assert.strictEqual(started.scope, scope);
      const [info] = Object.values(workers.getAllRunning()).filter(
        (i) => i.scope === scope);
      assert.notStrictEqual(info.renderProcessId, page);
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
