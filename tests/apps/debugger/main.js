// A page's debugger over V8's inspector in the page's renderer: the
// debugger's refusals, ids and settlements, the protocol's errors,
// evaluation, a breakpoint by URL with a local read on the paused frame,
// a busy loop paused and ended, a heap snapshot, a CPU profile, the page's
// worlds under context isolation, and detaching with commands waiting.
// Prints "FAILED <name>: <why>" for each check that does not hold, then
// exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const tick = (ms = 10) => new Promise((resolve) => setTimeout(resolve, ms));
const rejection = (promise) => promise.then(
  (value) => `resolved ${JSON.stringify(value)}`, (error) => error.message);
const pageUrl = 'file://' + path.join(__dirname, 'page.html');
const scriptUrl = 'file://' + path.join(__dirname, 'page.js');

async function newPage() {
  const window = new WebPageWindow({ show: false, webPreferences: {
    contextIsolation: true, preload: path.join(__dirname, 'preload.js') } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(pageUrl, {});
  });
  return window;
}

// Waits for the first message event of `method`.
function nextMessage(debugger_, method) {
  return new Promise((resolve) => {
    const listener = (event, name, params) => {
      if (name !== method) return;
      debugger_.removeListener('message', listener);
      resolve(params);
    };
    debugger_.on('message', listener);
  });
}

async function refusals(window) {
  const debugger_ = window.webContents.debugger;
  expect('same object', window.webContents.debugger === debugger_, true);
  expect('before attach', await rejection(
    debugger_.sendCommand('Runtime.evaluate', { expression: '1' })),
  'No target available');
  expect('not attached', debugger_.isAttached(), false);
  let threw = null;
  try { debugger_.attach('0.1'); } catch (e) { threw = e.message; }
  expect('other version', threw,
    'Requested protocol version is not supported: 0.1');
  debugger_.attach('1.3');
  expect('attached', debugger_.isAttached(), true);
  threw = null;
  try { debugger_.attach(); } catch (e) { threw = e.message; }
  expect('second attach', threw, 'Debugger is already attached to the target');
  expect('number as method', await rejection(debugger_.sendCommand(7)),
    'Invalid method');
  expect('empty session', await rejection(
    debugger_.sendCommand('Runtime.evaluate', {}, '')),
  'Empty session id is not allowed');
  expect('unknown method', await rejection(debugger_.sendCommand('Nope.never')),
    "'Nope.never' wasn't found");
  // A number as session id sends none.
  const answer = await debugger_.sendCommand('Runtime.evaluate',
    { expression: '6 * 7', returnByValue: true }, 5);
  expect('evaluate', [answer.result.type, answer.result.value], ['number', 42]);
  expect('version', (await debugger_.sendCommand('Browser.getVersion'))
    .protocolVersion, '1.3');
  const { targetInfo } = await debugger_.sendCommand('Target.getTargetInfo');
  const { webContents } = require('vireo');
  expect('target id finds the contents', webContents.fromDevToolsTargetId(
    targetInfo.targetId) === window.webContents, true);
  const tree = await debugger_.sendCommand('Page.getFrameTree');
  expect('frame tree url', tree.frameTree.frame.url, pageUrl);
  debugger_.detach();
}

async function worlds(window) {
  const debugger_ = window.webContents.debugger;
  const contexts = [];
  const listener = (event, method, params) => {
    if (method === 'Runtime.executionContextCreated') {
      contexts.push(params.context);
    }
  };
  debugger_.on('message', listener);
  debugger_.attach();
  await debugger_.sendCommand('Runtime.enable');
  debugger_.removeListener('message', listener);
  const main = contexts.find((c) => c.auxData && c.auxData.isDefault);
  const isolated = contexts.find((c) => c.auxData && !c.auxData.isDefault);
  expect('default context', !!main, true);
  expect('isolated context', !!isolated && isolated.auxData.type, 'isolated');
  const secret = async (context) => (await debugger_.sendCommand(
    'Runtime.evaluate', { expression: 'typeof window.preloadSecret',
      contextId: context.id, returnByValue: true })).result.value;
  if (main && isolated) {
    expect('page world secret', await secret(main), 'undefined');
    expect('preload world secret', await secret(isolated), 'string');
  }
  // The page's console reaches V8's inspector and the contents' event.
  const called = nextMessage(debugger_, 'Runtime.consoleAPICalled');
  const logged = new Promise((resolve) => window.webContents.once(
    'page-console-log', (event) => resolve(event.message)));
  await debugger_.sendCommand('Runtime.evaluate',
    { expression: 'console.log("hello", 42)' });
  const call = await called;
  expect('console call', [call.type, call.args.map((a) => a.value)],
    ['log', ['hello', 42]]);
  expect('console event', await logged, 'hello 42');
  debugger_.detach();
}

async function breakpoints(window) {
  const debugger_ = window.webContents.debugger;
  const parsed = [];
  debugger_.on('message', (event, method, params) => {
    if (method === 'Debugger.scriptParsed') parsed.push(params.url);
  });
  debugger_.attach();
  await debugger_.sendCommand('Debugger.enable');
  expect('page script reported', parsed.includes(scriptUrl), true);
  const { breakpointId } = await debugger_.sendCommand(
    'Debugger.setBreakpointByUrl', { url: scriptUrl, lineNumber: 4 });
  const paused = nextMessage(debugger_, 'Debugger.paused');
  const call = debugger_.sendCommand('Runtime.evaluate',
    { expression: 'add(2, 3)', returnByValue: true });
  const { callFrames } = await paused;
  expect('paused at line', callFrames[0].location.lineNumber, 4);
  const local = await debugger_.sendCommand('Debugger.evaluateOnCallFrame',
    { callFrameId: callFrames[0].callFrameId, expression: 'a * 10',
      returnByValue: true });
  expect('local on the paused frame', local.result.value, 20);
  await debugger_.sendCommand('Debugger.resume');
  expect('call finished', (await call).result.value, 5);
  await debugger_.sendCommand('Debugger.removeBreakpoint', { breakpointId });

  // A busy loop is paused, then ended, and the page runs on.
  const busyPaused = nextMessage(debugger_, 'Debugger.paused');
  const busy = debugger_.sendCommand('Runtime.evaluate',
    { expression: 'while (true) {}' });
  await tick(50);
  await debugger_.sendCommand('Debugger.pause');
  await busyPaused;
  const terminated = debugger_.sendCommand('Runtime.terminateExecution');
  await debugger_.sendCommand('Debugger.resume');
  await terminated;
  await rejection(busy);
  expect('runs on', (await debugger_.sendCommand('Runtime.evaluate',
    { expression: '1 + 1', returnByValue: true })).result.value, 2);
  debugger_.detach();
}

async function heapAndProfile(window) {
  const debugger_ = window.webContents.debugger;
  const chunks = [];
  debugger_.on('message', (event, method, params) => {
    if (method === 'HeapProfiler.addHeapSnapshotChunk') chunks.push(params.chunk);
  });
  debugger_.attach();
  await debugger_.sendCommand('HeapProfiler.takeHeapSnapshot',
    { reportProgress: false });
  let snapshot = null;
  try { snapshot = JSON.parse(chunks.join('')); } catch (e) {}
  expect('heap snapshot', !!snapshot && 'snapshot' in snapshot, true);
  await debugger_.sendCommand('Profiler.enable');
  await debugger_.sendCommand('Profiler.start');
  await debugger_.sendCommand('Runtime.evaluate',
    { expression: 'for (let i = 0; i < 1e6; i++) Math.sqrt(i)' });
  const { profile } = await debugger_.sendCommand('Profiler.stop');
  expect('profile nodes', profile.nodes.length > 0, true);
  debugger_.detach();
}

async function load(window, url) {
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
}

// A session follows its page into another renderer with what it enabled.
async function crossRenderer(window) {
  const debugger_ = window.webContents.debugger;
  debugger_.attach();
  await debugger_.sendCommand('Debugger.enable');
  const before = window.webContents.getProcessId();
  const moved = 'data:text/html,<title>moved</title>';
  await load(window, moved);
  expect('another renderer', window.webContents.getProcessId() !== before,
    true);
  expect('still attached', debugger_.isAttached(), true);
  expect('new document', (await debugger_.sendCommand('Runtime.evaluate',
    { expression: 'location.href', returnByValue: true })).result.value, moved);
  const paused = nextMessage(debugger_, 'Debugger.paused');
  const held = debugger_.sendCommand('Runtime.evaluate',
    { expression: 'debugger; 1', returnByValue: true });
  await paused;
  await debugger_.sendCommand('Debugger.resume');
  expect('debugger still enabled', (await held).result.value, 1);
  debugger_.detach();
  await load(window, pageUrl);
}

// A renderer that is killed refuses what waited on it.
async function killedRenderer() {
  const window = await newPage();
  const debugger_ = window.webContents.debugger;
  debugger_.attach();
  await debugger_.sendCommand('Debugger.enable');
  const paused = nextMessage(debugger_, 'Debugger.paused');
  const held = rejection(debugger_.sendCommand('Runtime.evaluate',
    { expression: 'debugger; 1' }));
  await paused;
  const crashed = nextMessage(debugger_, 'Inspector.targetCrashed');
  process.kill(window.webContents.getOSProcessId(), 'SIGKILL');
  await crashed;
  // Refused (-32000) as the renderer's session ends or as its process does.
  expect('held on a killed renderer', /^Target (closed|crashed)$/.test(
    await held), true);
  debugger_.detach();
  window.destroy();
}

async function detaching(window) {
  const debugger_ = window.webContents.debugger;
  const events = [];
  debugger_.on('detach', (event, reason) => events.push(reason));
  debugger_.attach();
  // Paused, so the next commands wait for an answer.
  await debugger_.sendCommand('Debugger.enable');
  const paused = nextMessage(debugger_, 'Debugger.paused');
  const held = [debugger_.sendCommand('Runtime.evaluate',
    { expression: 'debugger; 1' })];
  await paused;
  const order = [];
  held.push(debugger_.sendCommand('Runtime.evaluate', { expression: '2' }));
  held.forEach((p, i) => p.catch((e) => order.push([i, e.message])));
  debugger_.detach();
  debugger_.detach();
  await tick();
  expect('detach events', events, ['target closed']);
  expect('waiting rejected in order', order.map(([i]) => i), [0, 1]);
  expect('waiting rejection', order.length && order[0][1],
    'Debugger detached before it answered');
  expect('after detach', await rejection(debugger_.sendCommand('Runtime.enable')),
    'No target available');
  // The page was let go.
  expect('page runs after detach', await window.webContents.mainFrame
    .runScriptInWindow('1 + 2'), 3);
  // A destroyed contents detaches its debugger, and what waited is refused.
  debugger_.attach();
  await debugger_.sendCommand('Debugger.enable');
  const pausedAgain = nextMessage(debugger_, 'Debugger.paused');
  const waiting = rejection(debugger_.sendCommand('Runtime.evaluate',
    { expression: 'debugger; 1' }));
  await pausedAgain;
  window.destroy();
  expect('waiting on destroyed', await waiting,
    'Debugger detached before it answered');
  expect('destroyed contents', events, ['target closed', 'target closed']);
}

app.whenReady().then(async () => {
  try {
    const window = await newPage();
    await refusals(window);
    await worlds(window);
    await breakpoints(window);
    await heapAndProfile(window);
    await crossRenderer(window);
    await killedRenderer();
    await detaching(window);
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
