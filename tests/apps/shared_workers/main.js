// Shared workers: windows of one origin reach one worker through their
// ports, another origin or name gets its own, its databases are its
// origin's, refusals and load failures
// reach the page, and the worker's process ends with the last document
// connected to it. Prints "FAILED <name>: <why>" for each check that does
// not hold, then exits 1.
const http = require('http');
const { app, session, WebPageWindow } = require('vireo');
const { startServer } = require('../websocket/server');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

// Puts `value` under `key` of the database "kept" (op "put"), or reads
// `key` (op "get"), in a connection closed after it: the next one reads
// the database from the browser again.
const keep = `async function keep([op, key, value]) {
  const db = await new Promise((resolve, reject) => {
    const request = indexedDB.open('kept', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('kv');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const tx = db.transaction('kv', op === 'put' ? 'readwrite' : 'readonly');
  const read = op === 'put' ? tx.objectStore('kv').put(value, key)
    : tx.objectStore('kv').get(key);
  await new Promise((resolve) => { tx.oncomplete = resolve; });
  db.close();
  return op === 'put' ? 'put' : read.result ?? null;
}`;
const page = `<!doctype html><script>
  window.ask = (worker, message = 'count') => new Promise((resolve) => {
    worker.port.onmessage = ({ data }) => resolve(data);
    worker.port.postMessage(message);
  });
  ${keep}
  // Reads until the read gives \`wanted\`: another process's commit may
  // reach the browser a moment later.
  window.awaitKept = async (read, wanted) => {
    let value;
    for (let i = 0; i < 50; ++i) {
      value = await read();
      if (value === wanted) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return value;
  };
</script><p>shared</p>`;
const scripts = {
  '/counter.js': `importScripts('helper.js');
    let count = 0;
    const instance = Math.random();
    onconnect = (event) => {
      const port = event.ports[0];
      port.onmessage = ({ data }) => data === 'close' ? close() :
        data === 'instance' ? port.postMessage(instance) : port.postMessage({
        count: ++count, name: self.name,
        helper, scope: Object.prototype.toString.call(self),
        postMessage: typeof postMessage, timers: typeof setTimeout,
        agent: navigator.userAgent });
    };`,
  '/helper.js': "var helper = 'imported';",
  // Its fetches reach its own origin, and no other.
  '/module.js': `import { twice } from './twice.mjs';
    addEventListener('connect', (event) => {
      const [port] = event.ports;
      port.onmessage = async ({ data }) => port.postMessage([twice(21),
        await (await fetch('/helper.js')).text(),
        await fetch(data).then(() => 'read', (error) => error.name)]);
    });`,
  '/twice.mjs': 'export const twice = (n) => n * 2;',
  // Its console reaches the windows connected to it; its caches are its
  // origin's.
  '/storage.js': `onconnect = (event) => {
      const [port] = event.ports;
      port.onmessage = async ({ data }) => {
        console.log('shared says', data);
        const had = await caches.has('kept');
        const cache = await caches.open('kept');
        await cache.put('/helper.js', new Response(data));
        port.postMessage([had, await (await caches.match('/helper.js')).text(),
          (await caches.keys()).includes('kept'), typeof indexedDB]);
      };
    };`,
  // Its databases are its origin's, as its windows see them.
  '/databases.js': `${keep}
    onconnect = ({ ports: [port] }) => {
      port.onmessage = async ({ data }) => port.postMessage(await keep(data));
    };`,
  // A connection it holds hears a window's version change, and closing it
  // lets the upgrade go on.
  '/holder.js': `let heard = null;
    onconnect = ({ ports: [port] }) => {
      port.onmessage = async ({ data }) => {
        if (data === 'heard') {
          port.postMessage(heard);
          return;
        }
        const db = await new Promise((resolve) => {
          const request = indexedDB.open('versions');
          request.onsuccess = () => resolve(request.result);
        });
        db.onversionchange = ({ oldVersion, newVersion }) => {
          heard = [oldVersion, newVersion];
          db.close();
        };
        port.postMessage(db.version);
      };
    };`,
  // Its sockets open for its origin.
  '/socket.js': `onconnect = (event) => {
      const [port] = event.ports;
      port.onmessage = ({ data }) => {
        const log = [];
        const ws = new WebSocket(data, ['chat']);
        ws.binaryType = 'arraybuffer';
        ws.onopen = () => {
          log.push('open ' + ws.protocol);
          ws.send('hello');
          ws.send(new Uint8Array([1, 2]));
        };
        ws.onmessage = ({ data }) => {
          log.push(typeof data === 'string' ? data : [...new Uint8Array(data)]);
          if (log.length === 3) ws.close(1000, 'done');
        };
        ws.onerror = () => log.push('error');
        ws.onclose = ({ code, wasClean }) => {
          log.push(code, wasClean);
          port.postMessage(log);
        };
      };
    };`,
};
const server = http.createServer((request, response) => {
  const script = scripts[request.url];
  if (request.url !== '/' && !script) {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('none');
    return;
  }
  response.writeHead(200, { 'Content-Type': script ? 'text/javascript' : 'text/html' });
  response.end(script || page);
});

const open = async (url) => {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return window;
};
const run = (window, script) => window.webContents.mainFrame
  .runScriptInWindow(`(async () => { ${script} })()`).catch((e) => `threw ${e.message}`);
const renderers = () => app.getAppMetrics()
  .filter((metric) => metric.type === 'Renderer').map((metric) => metric.pid);
const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};
const until = async (check) => {
  for (let i = 0; i < 50 && !check(); ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return check();
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  const origin = `http://127.0.0.1:${port}`;
  const elsewhere = `http://localhost:${port}`;
  try {
    const a = await open(`${origin}/`);
    const b = await open(`${origin}/`);
    const other = await open(`${elsewhere}/`);
    const count = "return (await ask(new SharedWorker('/counter.js', 'c'))).count";
    expect('another origin has its own worker', await run(other, count), 1);
    const agent = await run(a, 'return navigator.userAgent');
    const consoles = new Map([[a, []], [b, []], [other, []]]);
    for (const [window, heard] of consoles) {
      window.webContents.on('page-console-log', ({ message, sourceId }) => {
        if (message.startsWith('shared says')) heard.push([message, sourceId]);
      });
    }
    const store = (text) => `return ask(new SharedWorker('/storage.js'), '${text}')`;
    expect('a shared worker keeps caches of its origin', [await run(a, store('one')),
      await run(other, store('far')), await run(a, store('two')),
      await run(a, "return (await caches.match('/helper.js')).text()")],
    [[false, 'one', true, 'object'], [false, 'far', true, 'object'],
      [true, 'two', true, 'object'], 'two']);
    await until(() => consoles.get(a).length >= 2);
    expect('its console reaches the windows connected to it',
      [...consoles.values()].map((heard) => heard.map(([message]) => message)),
      [['shared says one', 'shared says two'], [], ['shared says far']]);
    expect('its console names the script', consoles.get(a)[0][1], `${origin}/storage.js`);
    // A window's record reaches the worker, the worker's reaches another
    // window of the origin; the other origin's worker has its own.
    const kept = (window, message, wanted) => run(window, `return awaitKept(
      () => ask(new SharedWorker('/databases.js'), ${JSON.stringify(message)}),
      ${JSON.stringify(wanted)})`);
    expect('a shared worker keeps its origin\'s databases', [
      await run(a, "return keep(['put', 'window', 'from a window'])"),
      await kept(a, ['get', 'window'], 'from a window'),
      await kept(a, ['put', 'worker', 'from the worker'], 'put'),
      await run(b, `return awaitKept(() => keep(['get', 'worker']),
        'from the worker')`),
      await kept(other, ['get', 'window'], null)],
    ['put', 'from a window', 'put', 'from the worker', null]);
    // The worker's hold may reach the browser after the window's upgrade
    // (later still on a slow build): each round waits a moment, then
    // upgrades again until the worker heard one.
    expect('its connections hear version changes', await run(a, `
      const worker = new SharedWorker('/holder.js');
      for (let round = 0; round < 200; ++round) {
        if (round) await new Promise((resolve) => setTimeout(resolve, 25));
        const held = await ask(worker, 'hold');
        const upgraded = await new Promise((resolve) => {
          const request = indexedDB.open('versions', held + 1);
          request.onsuccess = () => {
            request.result.close();
            resolve(request.result.version);
          };
          request.onblocked = () => resolve('blocked');
        });
        const heard = await ask(worker, 'heard');
        if (heard || upgraded === 'blocked') {
          return [heard[1] - heard[0], heard[1] === upgraded];
        }
      }
      return 'never heard'`), [1, true]);
    const sockets = await startServer();
    // The session's request handlers see its sockets' handshakes.
    session.fromPartition('').webRequest.onBeforeSendHeaders(
      { urls: ['ws://*/*'] }, (details, answer) => {
        answer({ requestHeaders: { ...details.requestHeaders, 'X-Hooked': 'yes' } });
      });
    const talk = (path) => `return ask(new SharedWorker('/socket.js'),
      'ws://127.0.0.1:${sockets.server.address().port}${path}')`;
    const talked = ['open chat', 'hello', [1, 2], 1000, true];
    expect('its sockets talk', [await run(a, talk('/protocol')),
      await run(other, talk('/protocol')), await run(a, talk('/wrong'))],
    [talked, talked, ['error', 1006, false]]);
    expect('its sockets open for its origin', sockets.requests.map(({ path, headers }) =>
      [path, headers.origin, headers['x-hooked']]), [['/protocol', origin, 'yes'],
      ['/protocol', elsewhere, 'yes'], ['/wrong', origin, 'yes']]);
    session.fromPartition('').webRequest.onBeforeSendHeaders(null);
    sockets.server.close();

    const before = renderers();
    expect('the first window', await run(a, `const worker = new SharedWorker('/counter.js', 'c');
      return [await ask(worker), worker.port instanceof MessagePort]`),
    [{ agent, count: 1, helper: 'imported', name: 'c', postMessage: 'undefined',
      scope: '[object SharedWorkerGlobalScope]', timers: 'function' }, true]);
    expect('a second window of the origin shares it', await run(b, count), 2);
    expect('options name it the same', await run(b,
      "return (await ask(new SharedWorker('/counter.js', { name: 'c' }))).count"), 3);
    expect('another name is another worker', await run(a,
      "return (await ask(new SharedWorker('/counter.js', 'd'))).count"), 1);
    expect('the other origin kept its own', await run(other, count), 2);
    expect('a module worker imports and fetches', await run(a,
      `return ask(new SharedWorker('/module.js', { type: 'module' }), '${elsewhere}/helper.js')`),
    [42, "var helper = 'imported';", 'TypeError']);

    const refusals = [
      [`'${elsewhere}/counter.js'`, 'SecurityError'],
      ["'data:text/javascript,onconnect=()=>{}'", 'SecurityError'],
      ["'http://[bad'", 'SyntaxError'],
      ["'/counter.js', { type: 'bogus' }", 'TypeError'],
    ];
    for (const [args, name] of refusals) {
      expect(`new SharedWorker(${args})`, await run(a, `try {
          new SharedWorker(${args});
          return 'made';
        } catch (error) { return error.name; }`), name);
    }
    expect('an opaque origin is refused', await run(a, `const frame = document.createElement('iframe');
      frame.sandbox = 'allow-scripts';
      frame.srcdoc = "<script>try { new SharedWorker('${origin}/counter.js'); parent.postMessage('made', '*'); }" +
        " catch (error) { parent.postMessage(error.name, '*'); }</" + "script>";
      const heard = new Promise((resolve) => { onmessage = ({ data }) => resolve(data); });
      document.body.append(frame);
      return heard`), 'SecurityError');
    expect('a script that does not load', await run(a, `const worker = new SharedWorker('/missing.js');
      return new Promise((resolve) => { worker.onerror = (event) => resolve(event.type); })`),
    'error');

    // Three workers of the origin run in children of their own; they end
    // once both windows that connected are gone.
    const workers = renderers().filter((pid) => !before.includes(pid));
    expect('worker processes', workers.length, 3);
    expect('a worker that closes is started afresh', await run(a, `const first = new SharedWorker('/counter.js', 'e');
      const closed = await ask(first, 'instance');
      first.port.postMessage('close');
      // A connection that reached the closing worker hears nothing.
      const later = () => Promise.race([
        ask(new SharedWorker('/counter.js', 'e'), 'instance'),
        new Promise((resolve) => setTimeout(() => resolve(closed), 500))]);
      let instance = closed;
      for (let i = 0; i < 20 && instance === closed; ++i) instance = await later();
      return instance !== closed`), true);
    a.destroy();
    b.destroy();
    expect('the workers ended', await until(() => workers.every((pid) => !alive(pid))), true);
    // The application's own file pages share theirs the same way.
    const file = `file://${__dirname}/pages/file.html`;
    const files = [await open(file), await open(file)];
    const connect = `return new Promise((resolve) => {
      new SharedWorker('file-worker.js').port.onmessage = ({ data }) => resolve(data); })`;
    expect('file pages share a worker', [await run(files[0], connect), await run(files[1], connect)],
      [[1, true], [2, true]]);
    for (const window of files) window.destroy();
    const c = await open(`${origin}/`);
    expect('a later window starts afresh', await run(c, count), 1);
    expect('the worker\'s record outlives it', await run(c,
      "return keep(['get', 'worker'])"), 'from the worker');
    expect('the other origin still runs its own', await run(other, count), 3);
    for (const window of [c, other]) window.destroy();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
