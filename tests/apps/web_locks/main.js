// Web locks shared by an origin's windows whatever renderer shows them,
// held in order, shared, stolen, aborted, and let go when their window
// closes or its renderer dies; another origin's locks are its own. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const http = require('http');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

// hold(name, options): asks for the lock and keeps it until let(name);
// answers once granted, with the mode (null when not available). The
// request's own outcome lands in outcome[name].
const page = `<!doctype html><script>
  const lets = {};
  window.outcome = {};
  window.hold = (name, options = {}) => new Promise((granted) => {
    navigator.locks.request(name, options, (lock) => {
      granted(lock && lock.mode);
      if (!lock) return null;
      return new Promise((resolve) => { lets[name] = resolve; });
    }).then((v) => { outcome[name] = 'done'; }, (e) => { outcome[name] = e.name; });
  });
  window.let = (name) => lets[name]('let');
  window.ask = (name, options) => { hold(name, options).then((m) => { outcome[name + ' granted'] = m; }); };
  window.state = async (name) => {
    const { held, pending } = await navigator.locks.query();
    const of = (list) => list.filter((l) => l.name === name).map((l) => l.mode + ' ' + l.clientId);
    return [of(held), of(pending)];
  };
</script><p>locks</p>`;
// The worker holds 'w' until told to let it go, or asks for it.
const worker = `let letIt;
onmessage = async ({ data }) => {
  if (data === 'hold') navigator.locks.request('w', (lock) => {
    postMessage('held ' + lock.mode);
    return new Promise((resolve) => { letIt = resolve; });
  });
  if (data === 'let') letIt();
  if (data === 'ask') navigator.locks.request('w', (lock) => postMessage('got ' + lock.mode));
};`;
const server = http.createServer((request, response) => {
  const script = request.url === '/worker.js';
  response.writeHead(200, { 'Content-Type': script ? 'text/javascript' : 'text/html' });
  response.end(script ? worker : page);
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
// Lets the browser's answers arrive.
// Long enough for a request to cross the browser (longer in slowed builds).
const settle = () => new Promise((resolve) => setTimeout(resolve,
  150 * Number(process.env.VIREO_TEST_SLOWDOWN || 1)));

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  const url = `http://127.0.0.1:${port}/`;
  try {
    const a = await open(url);
    const b = await open(url);
    const other = await open(`http://localhost:${port}/`);
    if (a.webContents.getOSProcessId() === b.webContents.getOSProcessId()) {
      failures.push('the two windows share a renderer');
    }
    const clientOf = async (window) => (await run(window,
      "await hold('id'); const [[h]] = await state('id'); let('id'); return h;")).split(' ')[1];
    const clients = [await clientOf(a), await clientOf(b)];
    expect('client ids differ', clients[0] !== clients[1] && clients.every(Boolean), true);

    // Each row: [name, steps]; a step is [window, script, expected answer]
    // or a function of the windows that acts from the main script.
    const rows = [
      ['exclusive, in order', [
        [a, "return hold('r')", 'exclusive'],
        [b, "ask('r'); return 'asked'", 'asked'],
        [a, "return state('r')", [[`exclusive ${clients[0]}`], [`exclusive ${clients[1]}`]]],
        [b, "return outcome['r granted'] ?? 'waiting'", 'waiting'],
        [a, "let('r'); return outcome['r'] ?? 'pending'", 'pending'],
        [b, "return outcome['r granted']", 'exclusive'],
        [a, "return outcome['r']", 'done'],
        [b, "let('r'); return 1", 1], [b, "return state('r')", [[], []]],
      ]],
      ['shared holders together', [
        [a, "return hold('s', { mode: 'shared' })", 'shared'],
        [b, "return hold('s', { mode: 'shared' })", 'shared'],
        [b, "return (await state('s'))[0].length", 2],
        [b, "ask('s2'); return hold('s', { mode: 'exclusive', ifAvailable: true })", null],
        [a, "let('s'); return 1", 1], [b, "let('s'); let('s2'); return 1", 1],
        [b, "return state('s')", [[], []]],
      ]],
      ['ifAvailable while held and while others wait', [
        [a, "return hold('x')", 'exclusive'],
        [b, "return hold('x', { ifAvailable: true })", null],
        [b, "ask('x'); return 1", 1],
        [a, "return hold('x', { ifAvailable: true, mode: 'shared' })", null],
        [a, "let('x'); return 1", 1], [b, "return outcome['x granted']", 'exclusive'],
        [b, "let('x'); return 1", 1],
      ]],
      ['steal', [
        [a, "return hold('y')", 'exclusive'],
        [b, "return hold('y', { steal: true })", 'exclusive'],
        [a, "return outcome['y']", 'AbortError'],
        [a, "return state('y')", [[`exclusive ${clients[1]}`], []]],
        [b, "let('y'); return 1", 1],
      ]],
      ['abort while waiting', [
        [a, "return hold('z')", 'exclusive'],
        [b, `const controller = new AbortController();
          const p = navigator.locks.request('z', { signal: controller.signal }, () => 'ran');
          setTimeout(() => controller.abort(), 50);
          return p.catch((e) => e.name)`, 'AbortError'],
        [a, "return state('z')", [[`exclusive ${clients[0]}`], []]],
        [a, "let('z'); return 1", 1],
      ]],
      ['a worker and a page', [
        [a, `window.heard = [];
          window.worker = new Worker('/worker.js');
          worker.onmessage = ({ data }) => heard.push(data);
          worker.postMessage('hold'); return 1`, 1],
        [a, 'return heard', ['held exclusive']],
        [b, "ask('w'); return 1", 1],
        [b, "const [held, pending] = await state('w'); return [held[0].split('-').length, pending.length]", [4, 1]],
        [b, "return outcome['w granted'] ?? 'waiting'", 'waiting'],
        [a, "worker.postMessage('let'); return 1", 1],
        [b, "return outcome['w granted']", 'exclusive'],
        [a, "worker.postMessage('ask'); return 1", 1],
        [a, 'return heard', ['held exclusive']],
        [b, "let('w'); delete outcome['w granted']; return 1", 1],
        [a, 'return heard', ['held exclusive', 'got exclusive']],
        [a, "heard.length = 0; worker.postMessage('hold'); return 1", 1],
        [b, "ask('w'); return 1", 1],
        [a, 'worker.terminate(); return heard', ['held exclusive']],
        [b, "return outcome['w granted']", 'exclusive'],
        [b, "let('w'); return 1", 1],
      ]],
      ['another origin is not blocked', [
        [a, "return hold('o')", 'exclusive'],
        [other, "return hold('o')", 'exclusive'],
        [other, "const [held] = await state('o'); let('o'); return held.length", 1],
        [a, "let('o'); return 1", 1],
      ]],
    ];
    for (const [name, steps] of rows) {
      let at = 0;
      for (const [window, script, expected] of steps) {
        await settle();
        let got = await run(window, script);
        // A read (no lock asked, held or let go) is asked again while
        // what it waits for is still on its way.
        const read = !/hold\(|ask\(|let\(|postMessage|terminate/.test(script);
        for (let i = 0; read && i < 40 &&
          JSON.stringify(got) !== JSON.stringify(expected); i++) {
          await settle();
          got = await run(window, script);
        }
        expect(`${name} #${at++}`, got, expected);
      }
    }

    // A holder's window closes, then a holder's renderer dies: each time
    // the waiting window gets the lock.
    const ends = [
      ['window closed', (window) => window.destroy()],
      ['renderer killed', (window) => process.kill(window.webContents.getOSProcessId(), 'SIGKILL')],
    ];
    for (const [name, end] of ends) {
      const holder = await open(url);
      expect(`${name}: held`, await run(holder, "return hold('c')"), 'exclusive');
      await run(b, "ask('c'); return 1");
      await settle();
      expect(`${name}: waits`, await run(b, "return outcome['c granted'] ?? 'waiting'"), 'waiting');
      end(holder);
      await settle();
      await settle();
      expect(`${name}: granted`, await run(b, "return outcome['c granted']"), 'exclusive');
      await run(b, "let('c'); delete outcome['c granted']; return 1");
      if (!holder.isDestroyed()) holder.destroy();
    }

    // A document of an opaque origin has no locks.
    const opaque = await open('data:text/html,<p>x</p>');
    expect('opaque origin', await run(opaque, `return Promise.all([
      navigator.locks.request('q', () => 1).catch((e) => e.name),
      navigator.locks.query().catch((e) => e.name)])`), ['SecurityError', 'SecurityError']);
    for (const window of [a, b, other, opaque]) window.destroy();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
