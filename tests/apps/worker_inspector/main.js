// A service worker's own engine under the developer tools: the main
// script's debugger reaches the worker's target in a child session of a
// page's session; evaluation, calls on objects and their properties, the
// worker's scripts, a breakpoint hit and resumed, console messages and
// uncaught exceptions as events, a worker stopped while paused, the
// stopped version's target (attachable, starting nothing), the page's own
// session seeing none of the worker, and the tools' front end inspecting
// it. Prints "FAILED <name>: <why>" for
// each check that does not hold, then exits 1.
const assert = require('assert');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
const control = process._linkedBinding('session_test');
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

const scope = 'http://a.test/app/';
const script = 'http://a.test/app/sw.js';
const source = [
  'self.total = 0;',
  'function bump(n) {',
  '  self.total += n;',
  '  return self.total;',
  '}',
  'self.throwSoon = () => setTimeout(() => { throw new Error("boom"); });',
].join('\n');

// Every event of `debugger_`, with its session id ('' for its own).
function recordEvents(debugger_) {
  const events = [];
  debugger_.on('message', (event, method, params, sessionId) =>
    events.push({ method, params, sessionId }));
  return events;
}
async function nextEvent(events, sessionId, method, from = 0) {
  for (let i = 0; i < 500; i++) {
    const found = events.slice(from).find(
        (e) => (e.sessionId || undefined) === sessionId &&
            e.method === method);
    if (found) return found;
    await tick();
  }
  throw new Error(`no ${method} in session ${sessionId}`);
}

async function main() {
  const ses = session.fromPartition('');
  const workers = ses.serviceWorkers;
  await control.registerServiceWorker(ses, scope, script, source);
  const versionId = Number(Object.keys(workers.getAllRunning())[0]);

  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage('file://' + path.join(__dirname, 'page.html'),
                                {});
  });
  const debugger_ = window.webContents.debugger;
  debugger_.attach('1.3');
  const events = recordEvents(debugger_);
  const send = (method, params, sessionId) =>
    debugger_.sendCommand(method, params || {}, sessionId);
  const evaluate = async (expression, sessionId) =>
    (await send('Runtime.evaluate', { expression, returnByValue: true },
                sessionId)).result.value;

  const { targetInfos } = await send('Target.getTargets');
  const target = targetInfos.find((t) => t.type === 'service_worker');
  let child;

  await check('a child session reaches the worker', async () => {
    assert.strictEqual(target.url, script);
    ({ sessionId: child } = await send('Target.attachToTarget',
        { targetId: target.targetId, flatten: true }));
    assert.strictEqual(typeof child, 'string');
    const attached = await nextEvent(events, undefined, 'Target.attachedToTarget');
    assert.strictEqual(attached.params.sessionId, child);
    await send('Runtime.enable', {}, child);
    assert.strictEqual(await evaluate('bump(2)', child), 2);
    assert.strictEqual(await evaluate('typeof self.skipWaiting', child),
                       'function');
  });

  await check('calls and properties on worker objects', async () => {
    const { result } = await send('Runtime.evaluate',
        { expression: '({ a: 1, b: "two" })' }, child);
    const called = await send('Runtime.callFunctionOn', {
      objectId: result.objectId, returnByValue: true,
      functionDeclaration: 'function(x) { return this.a + x; }',
      arguments: [{ value: 41 }] }, child);
    assert.strictEqual(called.result.value, 42);
    const { result: properties } = await send('Runtime.getProperties',
        { objectId: result.objectId, ownProperties: true }, child);
    assert.deepStrictEqual(properties.map((p) => p.name).sort(), ['a', 'b']);
  });

  await check('console and uncaught exceptions as events', async () => {
    const from = events.length;
    await evaluate('console.warn("from the worker", 7)', child);
    const logged = await nextEvent(events, child, 'Runtime.consoleAPICalled',
                                   from);
    assert.strictEqual(logged.params.type, 'warning');
    assert.deepStrictEqual(logged.params.args.map((a) => a.value),
                           ['from the worker', 7]);
    await evaluate('throwSoon()', child);
    const thrown = await nextEvent(events, child, 'Runtime.exceptionThrown',
                                   from);
    assert.match(thrown.params.exceptionDetails.exception.description,
                 /boom/);
  });

  await check('the page session sees none of the worker', async () => {
    assert.strictEqual(await evaluate('typeof bump'), 'undefined');
    assert.strictEqual(await evaluate('typeof bump', child), 'function');
    // A page target is no child of a page session.
    const page = targetInfos.find((t) => t.type === 'page');
    await assert.rejects(send('Target.attachToTarget',
        { targetId: page.targetId, flatten: true }),
        { message: 'No target with given id found' });
    await assert.rejects(send('Runtime.evaluate', { expression: '1' },
                              'made-up'),
        { message: 'Session with given id not found.' });
  });

  await check('a breakpoint hit and resumed', async () => {
    const from = events.length;
    await send('Debugger.enable', {}, child);
    const parsed = events.slice(from).filter((e) => e.sessionId === child &&
        e.method === 'Debugger.scriptParsed').map((e) => e.params.url);
    assert.ok(parsed.includes(script), JSON.stringify(parsed));
    const { breakpointId } = await send('Debugger.setBreakpointByUrl',
        { url: script, lineNumber: 2 }, child);
    const answer = evaluate('bump(5)', child);
    const paused = await nextEvent(events, child, 'Debugger.paused', from);
    assert.strictEqual(paused.params.hitBreakpoints.length, 1);
    // The paused worker still answers.
    const local = await send('Debugger.evaluateOnCallFrame', {
      callFrameId: paused.params.callFrames[0].callFrameId,
      expression: 'n * 10', returnByValue: true }, child);
    assert.strictEqual(local.result.value, 50);
    await send('Debugger.resume', {}, child);
    assert.strictEqual(await answer, 7);
    await send('Debugger.removeBreakpoint', { breakpointId }, child);
  });

  await check('stopping a paused worker', async () => {
    const from = events.length;
    await send('Debugger.pause', {}, child);
    const answer = send('Runtime.evaluate', { expression: 'bump(1)' }, child)
        .then(() => 'answered', (error) => error.message);
    await nextEvent(events, child, 'Debugger.paused', from);
    await workers.stopAllWorkers();
    assert.deepStrictEqual(workers.getAllRunning(), {});
    // The engine ends the paused command as the worker goes.
    assert.strictEqual(await answer, 'Execution was terminated');
  });

  await check('a stopped version keeps its target', async () => {
    const { targetInfos: now } = await send('Target.getTargets');
    assert.deepStrictEqual(
        now.filter((t) => t.type === 'service_worker').map((t) => t.targetId),
        [target.targetId]);
    // Attaching starts nothing; commands wait for no engine.
    const { sessionId: second } = await send('Target.attachToTarget',
        { targetId: target.targetId, flatten: true });
    await tick(50);
    assert.deepStrictEqual(workers.getAllRunning(), {});
    await assert.rejects(send('Runtime.evaluate', { expression: '1' }, second),
        { message: 'No renderer to answer the command' });
    // Both sessions come back with the worker, the first one's domains on.
    await workers.startWorkerForScope(scope);
    assert.ok(workers.getAllRunning()[versionId]);
    assert.strictEqual(await evaluate('bump(1)', second), 1);
    const from = events.length;
    await evaluate('console.log("again")', second);
    const logged = await nextEvent(events, child, 'Runtime.consoleAPICalled',
                                   from);
    assert.strictEqual(logged.params.args[0].value, 'again');
    await send('Target.detachFromTarget', { sessionId: second });
    await assert.rejects(send('Runtime.evaluate', { expression: '1' }, second),
        { message: 'Session with given id not found.' });
  });

  await check('the front end inspects the worker', async () => {
    const contents = window.webContents;
    const opened = new Promise((resolve) =>
      contents.once('devtools-opened', resolve));
    contents.inspectServiceWorker();
    await opened;
    const front = contents.devToolsWebContents.mainFrame;
    const value = await front.runScriptInWindow(`(async () => {
      const answer = await DevToolsConsole.evaluate('bump(10)');
      return answer.result.result.value;
    })()`);
    assert.strictEqual(value, 11);
    const lines = await front.runScriptInWindow(
        'JSON.stringify(DevToolsConsole.lines || [])');
    assert.match(lines, /11/);
  });

  await check('closing the window ends its child sessions', async () => {
    let detached = false;
    debugger_.on('detach', () => { detached = true; });
    window.close();
    for (let i = 0; i < 100 && !detached; i++) await tick();
    assert.ok(detached);
    assert.ok(workers.getAllRunning()[versionId]);
  });

  console.log(failures ? `${failures} checks failed` : 'all checks passed');
  app.exit(failures ? 1 : 0);
}

app.whenReady().then(main).catch((error) => {
  console.log(`FAILED main: ${error && error.stack || error}`);
  app.exit(1);
});
