// A page's dedicated workers as developer-tools targets: listed and
// announced, attached by id and automatically (their first script held until
// the client runs it), answering evaluation, breakpoints and console events
// on their own threads, ending with their owner (terminated, its document,
// window or renderer gone); a page reaching no other page's worker, and the
// front end reaching its page's workers. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

let failures = 0;
async function check(name, body) {
  try {
    await body();
  } catch (error) {
    failures++;
    console.log(`FAILED ${name}: ${error && error.stack || error}`);
  }
}
const tick = (ms = 10) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(what, test) {
  for (let i = 0; i < 500; i++) {
    // A page between documents answers with an error: asked again.
    const value = await Promise.resolve().then(test).catch(() => undefined);
    if (value) return value;
    await tick();
  }
  throw new Error(`no ${what}`);
}

const server = http.createServer((request, response) => {
  const file = path.join(__dirname, path.basename(request.url));
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': file.endsWith('.html') ? 'text/html' : 'text/javascript',
    });
    response.end(data);
  });
});

async function openPage(origin) {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/page.html`, {});
  });
  const debugger_ = window.webContents.debugger;
  debugger_.attach('1.3');
  const events = [];
  debugger_.on('message', (event, method, params, sessionId) =>
    events.push({ method, params, sessionId }));
  const send = (method, params, sessionId) =>
    debugger_.sendCommand(method, params || {}, sessionId);
  const evaluate = async (expression, sessionId) =>
    (await send('Runtime.evaluate', { expression, returnByValue: true },
                sessionId)).result.value;
  // The page's own events (no session id) or a child session's.
  const next = (method, sessionId, test = () => true, from = 0) =>
    until(`${method} in ${sessionId}`, () => events.slice(from).find(
        (e) => (e.sessionId || undefined) === sessionId &&
            e.method === method && test(e.params)));
  return { window, debugger_, events, send, evaluate, next };
}

async function main() {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const script = `${origin}/worker.js`;
  const a = await openPage(origin);
  const b = await openPage(origin);
  await a.send('Target.setDiscoverTargets', { discover: true });
  let first;
  let child;

  await check('a started worker is a target', async () => {
    const from = a.events.length;
    await a.evaluate('start("first")');
    const created = await a.next('Target.targetCreated', undefined,
        (p) => p.targetInfo.type === 'worker', from);
    first = created.params.targetInfo;
    assert.strictEqual(first.url, script);
    assert.strictEqual(first.title, 'first');
    assert.strictEqual(first.attached, false);
    const { targetInfos } = await a.send('Target.getTargets');
    assert.deepStrictEqual(
        targetInfos.filter((t) => t.type === 'worker').map((t) => t.targetId),
        [first.targetId]);
  });

  await check('attached by id, the worker answers', async () => {
    const from = a.events.length;
    ({ sessionId: child } = await a.send('Target.attachToTarget',
        { targetId: first.targetId, flatten: true }));
    const attached = await a.next('Target.attachedToTarget', undefined,
        (p) => p.sessionId === child, from);
    assert.strictEqual(attached.params.waitingForDebugger, false);
    const changed = await a.next('Target.targetInfoChanged', undefined,
        (p) => p.targetInfo.targetId === first.targetId, from);
    assert.strictEqual(changed.params.targetInfo.attached, true);
    await a.send('Runtime.enable', {}, child);
    assert.strictEqual(await a.evaluate('add(2)', child), 2);
    assert.strictEqual(await a.evaluate('[self.name, typeof document]', child)
        .then(JSON.stringify), '["first","undefined"]');
    // The page's own session sees none of it.
    assert.strictEqual(await a.evaluate('typeof add'), 'undefined');
  });

  await check('console events and a breakpoint from the worker', async () => {
    const from = a.events.length;
    await a.send('Debugger.enable', {}, child);
    const { breakpointId } = await a.send('Debugger.setBreakpointByUrl',
        { url: script, lineNumber: 2 }, child);
    await a.evaluate('workers.first.postMessage(5)');
    const logged = await a.next('Runtime.consoleAPICalled', child, () => true,
                                from);
    assert.deepStrictEqual(logged.params.args.map((x) => x.value), ['got', 5]);
    const paused = await a.next('Debugger.paused', child, () => true, from);
    assert.strictEqual(paused.params.hitBreakpoints.length, 1);
    const local = await a.send('Debugger.evaluateOnCallFrame', {
      callFrameId: paused.params.callFrames[0].callFrameId,
      expression: 'n * 10', returnByValue: true }, child);
    assert.strictEqual(local.result.value, 50);
    await a.send('Debugger.removeBreakpoint', { breakpointId }, child);
    await a.send('Debugger.resume', {}, child);
    await until('the answer', async () =>
      (await a.evaluate('answers.join()')) === 'first 7');
  });

  await check('auto-attach holds a new worker until it is run', async () => {
    let from = a.events.length;
    await a.send('Target.setAutoAttach',
        { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
    // The worker there is has a session already: no second one.
    await tick(50);
    assert.deepStrictEqual(a.events.slice(from)
        .filter((e) => e.method === 'Target.attachedToTarget'), []);
    from = a.events.length;
    await a.evaluate('start("second"); workers.second.postMessage(1)');
    const attached = await a.next('Target.attachedToTarget', undefined,
        (p) => p.targetInfo.title === 'second', from);
    assert.strictEqual(attached.params.waitingForDebugger, true);
    assert.strictEqual(attached.params.targetInfo.type, 'worker');
    const held = attached.params.sessionId;
    await a.send('Runtime.enable', {}, held);
    await a.send('Debugger.enable', {}, held);
    await tick(50);
    assert.strictEqual(await a.evaluate('typeof add', held), 'undefined');
    assert.strictEqual(await a.evaluate('answers.join()'), 'first 7');
    // A breakpoint on the first script's first line is hit once it runs.
    await a.send('Debugger.setBreakpointByUrl',
        { url: script, lineNumber: 0 }, held);
    from = a.events.length;
    await a.send('Runtime.runIfWaitingForDebugger', {}, held);
    const paused = await a.next('Debugger.paused', held, () => true, from);
    assert.strictEqual(paused.params.callFrames[0].location.lineNumber, 0);
    await a.send('Debugger.resume', {}, held);
    // The message that waited reaches it after its script.
    await until('the held answer', async () =>
      (await a.evaluate('answers.join()')) === 'first 7,second 1');
    assert.strictEqual(await a.evaluate('typeof add', held), 'function');
  });

  await check('an ending worker closes its sessions', async () => {
    const second = (await a.send('Target.getTargets')).targetInfos
        .find((t) => t.title === 'second');
    const attached = a.events.find((e) =>
      e.method === 'Target.attachedToTarget' &&
      e.params.targetInfo.targetId === second.targetId);
    const held = attached.params.sessionId;
    const from = a.events.length;
    const pending = a.send('Runtime.evaluate',
        { expression: 'new Promise(() => {})', awaitPromise: true }, held)
        .then(() => 'answered', (error) => error.message);
    await tick(50);
    await a.evaluate('workers.second.terminate()');
    assert.strictEqual(await pending, 'Target closed');
    await a.next('Target.detachedFromTarget', undefined,
        (p) => p.sessionId === held, from);
    await a.next('Target.targetDestroyed', undefined,
        (p) => p.targetId === second.targetId, from);
    await assert.rejects(a.send('Runtime.evaluate', { expression: '1' }, held),
        { message: 'Session with given id not found.' });
  });

  await check('detaching ends the session, not the worker', async () => {
    const from = a.events.length;
    await a.send('Target.detachFromTarget', { sessionId: child });
    await a.next('Target.detachedFromTarget', undefined,
        (p) => p.sessionId === child, from);
    await a.next('Target.targetInfoChanged', undefined,
        (p) => p.targetInfo.targetId === first.targetId &&
            !p.targetInfo.attached, from);
    await a.evaluate('workers.first.postMessage(1)');
    await until('the answer', async () =>
      (await a.evaluate('answers.join()')).endsWith('first 8'));
  });

  await check("a page reaches no other page's worker", async () => {
    const from = a.events.length;
    await b.evaluate('start("other")');
    const created = await a.next('Target.targetCreated', undefined,
        (p) => p.targetInfo.title === 'other', from);
    const other = created.params.targetInfo.targetId;
    await assert.rejects(a.send('Target.attachToTarget',
        { targetId: other, flatten: true }),
        { message: 'No target with given id found' });
    // Nor does its auto-attach take it.
    await tick(50);
    assert.ok(!a.events.slice(from).some((e) =>
      e.method === 'Target.attachedToTarget' &&
      e.params.targetInfo.targetId === other));
    // Its own page does.
    const { sessionId } = await b.send('Target.attachToTarget',
        { targetId: other, flatten: true });
    await b.send('Runtime.enable', {}, sessionId);
    assert.strictEqual(await b.evaluate('self.name', sessionId), 'other');
  });

  await check('workers go with their page', async () => {
    const from = a.events.length;
    const other = (await a.send('Target.getTargets')).targetInfos
        .find((t) => t.title === 'other');
    b.window.destroy();
    await a.next('Target.targetDestroyed', undefined,
        (p) => p.targetId === other.targetId, from);
    // A new document of the page ends the old one's workers.
    const loaded = new Promise((resolve) =>
      a.window.webContents.once('did-finish-load', resolve));
    a.window.webContents.loadPage(`${origin}/page.html`, {});
    await loaded;
    await a.next('Target.targetDestroyed', undefined,
        (p) => p.targetId === first.targetId, from);
    const { targetInfos } = await a.send('Target.getTargets');
    assert.deepStrictEqual(targetInfos.filter((t) => t.type === 'worker'), []);
  });

  await check("the front end reaches its page's workers", async () => {
    const contents = a.window.webContents;
    // The debugger no longer holds new workers for itself.
    await a.send('Target.setAutoAttach',
        { autoAttach: false, waitForDebuggerOnStart: false });
    await until('the new document', async () =>
      (await a.evaluate('start("third")')) === 'third');
    const opened = new Promise((resolve) =>
      contents.once('devtools-opened', resolve));
    contents.openDevTools();
    await opened;
    const front = contents.devToolsWebContents.mainFrame;
    const session = await until('a worker in the front end', () =>
      front.runScriptInWindow(`(DevToolsConsole.workers.find(
          (w) => w.targetInfo.title === 'third') || {}).sessionId`));
    const value = await front.runScriptInWindow(`(async () => {
      const answer = await DevToolsConsole.evaluate('add(4) + self.name',
                                                    ${JSON.stringify(session)});
      return answer.result.result.value;
    })()`);
    assert.strictEqual(value, '4third');
    contents.closeDevTools();
  });

  await check('workers go with their renderer', async () => {
    const from = a.events.length;
    await a.evaluate('start("fourth")');
    const created = await a.next('Target.targetCreated', undefined,
        (p) => p.targetInfo.title === 'fourth', from);
    const { sessionId } = await a.send('Target.attachToTarget',
        { targetId: created.params.targetInfo.targetId, flatten: true });
    const pending = a.send('Runtime.evaluate',
        { expression: 'new Promise(() => {})', awaitPromise: true }, sessionId)
        .then(() => 'answered', (error) => error.message);
    await tick(50);
    a.window.webContents.forcefullyCrashRenderer();
    assert.strictEqual(await pending, 'Target closed');
    await a.next('Target.detachedFromTarget', undefined,
        (p) => p.sessionId === sessionId, from);
    await a.next('Target.targetDestroyed', undefined,
        (p) => p.targetId === created.params.targetInfo.targetId, from);
  });

  console.log(failures ? `${failures} checks failed` : 'all checks passed');
  server.close();
  app.exit(failures ? 1 : 0);
}

app.whenReady().then(main).catch((error) => {
  console.log(`FAILED main: ${error && error.stack || error}`);
  app.exit(1);
});
