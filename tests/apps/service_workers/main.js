// The service workers of sessions, run in real renderer children: their
// events, running infos, main-process objects, messages to and from their
// preload realms, external requests, starts and stops. Registrations come
// from the session test control, as a page's that passed the engine's rules
// would. With SW_RUN=first or SW_RUN=second two launches on one user-data
// directory check what persistent sessions keep. Each failed check prints
// "FAILED <name>: <why>"; the app then exits 1.
const assert = require('assert');
const path = require('path');
const { app, ipc, session, ServiceWorkerMain } = require('vireo');
const control = process._linkedBinding('session_test');
const targets = () =>
  process._linkedBinding('app_testing').targetUrls('service_worker');

app.on('window-all-closed', () => {});

let failures = 0;
async function check(name, body) {
  if (process.env.SW_TRACE) console.log(`check ${name}`);
  try {
    await body();
  } catch (error) {
    failures++;
    console.log(`FAILED ${name}: ${error && error.stack || error}`);
  }
}
const tick = (ms = 0) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(what, condition, ms = 5000) {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await tick(10);
  }
}

const kUuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const scopeA = 'http://a.test/app/';
const scriptA = 'http://a.test/app/sw.js';

function record(workers) {
  const statuses = [];
  workers.on('running-status-changed', function(...args) {
    statuses.push(args);
  });
  return statuses;
}
const statusesOf = (list, id) =>
  list.filter(([details]) => details.versionId === id)
      .map(([details]) => details.runningStatus);

async function main() {
  const ses = session.fromPartition('');
  const workers = ses.serviceWorkers;
  const statuses = record(workers);
  const registrations = [];
  workers.on('registration-completed', (...args) => registrations.push(args));
  const consoles = [];
  workers.on('console-message', (...args) => consoles.push(args));

  await check('one object per session, nothing running', () => {
    assert.strictEqual(ses.serviceWorkers, workers);
    assert.deepStrictEqual(workers.getAllRunning(), {});
  });

  // Inside the running listener the version's object exists and reads it.
  let seenInListener = null;
  workers.on('running-status-changed', ({ versionId, runningStatus }) => {
    if (runningStatus === 'running' && seenInListener === null) {
      const worker = workers.getWorkerFromVersionId(versionId);
      seenInListener = worker && worker.scope;
    }
  });
  await control.registerServiceWorker(ses, scopeA, scriptA,
      "console.warn('x'); onmessage = () => {};");
  const first = 1;

  await check('registration event', () => {
    assert.strictEqual(registrations.length, 1);
    const [event, details] = registrations[0];
    assert.strictEqual(typeof event.preventDefault, 'function');
    assert.deepStrictEqual(details, { scope: scopeA });
  });
  await check('status events carry only the details', () => {
    assert.deepStrictEqual(statusesOf(statuses, first),
        ['starting', 'running']);
    for (const args of statuses) {
      assert.strictEqual(args.length, 1);
      assert.deepStrictEqual(Object.keys(args[0]),
          ['versionId', 'runningStatus']);
    }
    assert.strictEqual(seenInListener, scopeA);
  });
  await check('the worker console reaches the session', async () => {
    await until('console message', () => consoles.length > 0);
    const [event, details] = consoles[0];
    assert.strictEqual(typeof event.preventDefault, 'function');
    assert.deepStrictEqual(Object.keys(details), ['versionId', 'source',
      'level', 'message', 'lineNumber', 'sourceUrl']);
    assert.strictEqual(details.versionId, first);
    assert.strictEqual(details.source, 'console-api');
    assert.strictEqual(details.level, 2);
    assert.strictEqual(details.message, 'x');
    assert.strictEqual(typeof details.lineNumber, 'number');
    control.reportServiceWorkerConsoleMessage(ses, first, 99, 1, 'y');
    const [, odd] = consoles[consoles.length - 1];
    assert.strictEqual(odd.source, 'other');
    assert.strictEqual(odd.level, 1);
    assert.strictEqual(odd.sourceUrl, '');
  });

  await control.registerServiceWorker(ses, 'http://a.test/two/',
      'http://a.test/two/sw.js', '');
  const second = 2;
  await check('running infos', async () => {
    const all = workers.getAllRunning();
    assert.deepStrictEqual(Object.keys(all), ['1', '2']);
    assert.strictEqual(all[1].scriptUrl, scriptA);
    assert.strictEqual(all[1].scope, scopeA);
    assert.strictEqual(typeof all[1].renderProcessId, 'number');
    assert.notStrictEqual(all[1].renderProcessId, -1);
    assert.deepStrictEqual(workers.getRunningInfo(second), all[2]);
    assert.throws(() => workers.getRunningInfo(99), (error) =>
      error instanceof Error && error.message.length === 50);
    assert.throws(() => workers.getRunningInfo('1'), TypeError);
    const warnings = [];
    const onWarning = (warning) => warnings.push(warning);
    process.on('warning', onWarning);
    assert.deepStrictEqual(workers.getInfoFromVersionId(first), all[1]);
    assert.throws(() => workers.getInfoFromVersionId(99), Error);
    await tick(20);
    process.off('warning', onWarning);
    assert.strictEqual(warnings.length, 2);
    for (const warning of warnings) {
      assert.strictEqual(warning.name.length, 39);
      assert.strictEqual(warning.message.length, 119);
    }
  });

  await check('worker objects: one per version and partition', async () => {
    assert.strictEqual(workers.findWorkerFromVersionId(second), undefined);
    const worker = workers.getWorkerFromVersionId(second);
    assert.ok(worker instanceof ServiceWorkerMain);
    assert.strictEqual(workers.getWorkerFromVersionId(second), worker);
    assert.strictEqual(workers.findWorkerFromVersionId(second), worker);
    assert.strictEqual(workers.getWorkerFromVersionId(4242), undefined);
    assert.strictEqual(workers.findWorkerFromVersionId(4242), undefined);
    assert.strictEqual(worker.versionId, second);
    assert.strictEqual(worker.scriptUrl, 'http://a.test/two/sw.js');
    const other = session.fromPartition('sw-other');
    await control.registerServiceWorker(other, scopeA, scriptA, '');
    const elsewhere = other.serviceWorkers.getWorkerFromVersionId(first);
    assert.ok(elsewhere instanceof ServiceWorkerMain);
    assert.notStrictEqual(elsewhere, workers.getWorkerFromVersionId(first));
    assert.throws(() => new ServiceWorkerMain().isDestroyed(), TypeError);
  });

  await check('messages reach the realm and come back', async () => {
    const worker = workers.getWorkerFromVersionId(first);
    const pongs = [];
    ipc.on('pong', (event, ...args) => pongs.push([event, args]));
    assert.throws(() => worker.send('ping', () => {}));
    worker.send('ping', 1, 'two');
    await until('pong', () => pongs.length > 0);
    const [event, args] = pongs[0];
    assert.deepStrictEqual(args, ['service-worker', 1, 'two']);
    assert.strictEqual(event.type, 'service-worker');
    assert.strictEqual(event.versionId, first);
    assert.strictEqual(event.session, ses);
    assert.strictEqual(typeof event.processId, 'number');
    assert.strictEqual(pongs.length, 1);
  });

  await check('external requests', () => {
    const worker = workers.getWorkerFromVersionId(first);
    const timed = worker._startExternalRequest(true);
    const held = worker._startExternalRequest(false);
    assert.deepStrictEqual(Object.keys(timed), ['id', 'ok']);
    for (const request of [timed, held]) {
      assert.match(request.id, kUuid);
      assert.strictEqual(request.ok, true);
    }
    assert.strictEqual(worker._countExternalRequests(), 2);
    assert.throws(() => worker._finishExternalRequest(timed.id.toUpperCase()),
        (error) => error instanceof TypeError &&
            /lower-case/.test(error.message));
    assert.throws(
        () => worker._finishExternalRequest(
            '00000000-0000-4000-8000-000000000000'),
        { name: 'TypeError', message: 'Unknown external request id.' });
    assert.throws(() => worker._finishExternalRequest(7), TypeError);
    worker._finishExternalRequest(timed.id);
    worker._finishExternalRequest(held.id);
    assert.strictEqual(worker._countExternalRequests(), 0);
  });

  await check('stopping all, then starting a scope', async () => {
    // Each live version has a developer-tools target, running or not.
    const all = [scriptA, 'http://a.test/two/sw.js', scriptA];
    await session.fromPartition('sw-other').serviceWorkers.stopAllWorkers();
    assert.deepStrictEqual(targets(), all);
    const before = statuses.length;
    await workers.stopAllWorkers();
    assert.deepStrictEqual(targets(), all);
    const after = statuses.slice(before).map(([d]) => d);
    for (const id of [first, second]) {
      assert.deepStrictEqual(
          after.filter((d) => d.versionId === id).map((d) => d.runningStatus),
          ['stopping', 'stopped']);
    }
    assert.deepStrictEqual(workers.getAllRunning(), {});
    const worker = workers.getWorkerFromVersionId(first);
    // Dropped: the worker does not run.
    worker.send('ping', 'late');
    assert.throws(() => worker._finishExternalRequest(
        '00000000-0000-4000-8000-000000000000'),
        { message: 'This service worker is not running.' });
    const started = await workers.startWorkerForScope(scopeA);
    assert.strictEqual(started, worker);
    assert.ok(workers.getAllRunning()[first]);
    assert.deepStrictEqual(targets(), all);
    await assert.rejects(workers.startWorkerForScope('http://a.test/none/'),
        { message: 'Failed to start service worker.' });
    await assert.rejects(workers.startWorkerForScope('not a url'),
        { message: 'Failed to start service worker.' });
    assert.throws(() => workers.startWorkerForScope(5), TypeError);
  });

  await check('idle workers stop unless a request holds them', async () => {
    control.setServiceWorkerTimeouts(ses, 100, 60000);
    const worker = workers.getWorkerFromVersionId(first);
    const held = worker._startExternalRequest(false);
    await tick(400);
    assert.ok(workers.getAllRunning()[first], 'held worker stopped');
    worker._finishExternalRequest(held.id);
    await until('idle stop', () => !workers.getAllRunning()[first]);
    control.setServiceWorkerTimeouts(ses, 100, 50);
    await workers.startWorkerForScope(scopeA);
    assert.strictEqual(worker._startExternalRequest(true).ok, true);
    await until('request timeout', () => !workers.getAllRunning()[first]);
    control.setServiceWorkerTimeouts(ses, 30000, 300000);
  });

  await check('a changed script replaces the version', async () => {
    const old = workers.getWorkerFromVersionId(first);
    await workers.startWorkerForScope(scopeA);
    let destroyedWhenStopped = null;
    workers.on('running-status-changed', ({ versionId, runningStatus }) => {
      if (versionId === first && runningStatus === 'stopped') {
        destroyedWhenStopped = old.isDestroyed();
      }
    });
    const count = registrations.length;
    await control.registerServiceWorker(ses, scopeA, scriptA, '// new');
    assert.strictEqual(registrations.length, count + 1);
    await until('old version stops', () => destroyedWhenStopped !== null);
    assert.strictEqual(destroyedWhenStopped, true);
    assert.strictEqual(old.isDestroyed(), true);
    assert.strictEqual(old.versionId, first);
    assert.strictEqual(old.scope, '');
    assert.strictEqual(old.scriptUrl, '');
    assert.strictEqual(old._countExternalRequests(), 0);
    assert.throws(() => old._startExternalRequest(true), TypeError);
    assert.strictEqual(workers.getWorkerFromVersionId(first), undefined);
    const next = await workers.startWorkerForScope(scopeA);
    assert.notStrictEqual(next, old);
    assert.ok(next.versionId > second);
    // The redundant version's target went with it: one per live version.
    await until('old target gone', () => targets().length === 3);
  });

  await check('the engine refuses foreign scripts and wider scopes', async () => {
    const count = registrations.length;
    await assert.rejects(control.registerServiceWorker(ses,
        'http://a.test/app/', 'http://b.test/app/sw.js', ''));
    await assert.rejects(control.registerServiceWorker(ses,
        'http://a.test/', 'http://a.test/app/sw.js', ''));
    assert.strictEqual(registrations.length, count);
  });

  await check('a failing script registers nothing', async () => {
    const count = registrations.length;
    await assert.rejects(control.registerServiceWorker(ses,
        'http://a.test/bad/', 'http://a.test/bad/sw.js',
        "throw new Error('boom')"));
    assert.strictEqual(registrations.length, count);
    await assert.rejects(workers.startWorkerForScope('http://a.test/bad/'));
  });

  await check('a killed worker renderer stops its worker', async () => {
    const worker = await workers.startWorkerForScope('http://a.test/two/');
    const id = worker.versionId;
    const before = statuses.length;
    assert.strictEqual(control.killServiceWorkerRenderer(ses, id), true);
    await until('stopped', () => statusesOf(statuses.slice(before), id)
        .includes('stopped'));
    assert.strictEqual(workers.getAllRunning()[id], undefined);
    // It starts again in a new child.
    await workers.startWorkerForScope('http://a.test/two/');
    assert.ok(workers.getAllRunning()[id]);
  });
}

// Two launches: what the first registers, the second finds.
async function runs(run) {
  const ses = session.fromPartition('');
  const memory = session.fromPartition('sw-memory');
  const cleared = session.fromPartition('persist:sw-cleared');
  const keep = 'http://a.test/keep/';
  if (run === 'first') {
    await control.registerServiceWorker(ses, keep, keep + 'sw.js', '');
    await control.registerServiceWorker(memory, keep, keep + 'sw.js', '');
    await control.registerServiceWorker(cleared, keep, keep + 'sw.js', '');
    await cleared.clearStorageData({ storages: ['serviceworkers'] });
    await check('cleared at once', () => assert.rejects(
        cleared.serviceWorkers.startWorkerForScope(keep)));
    return;
  }
  await check('a persistent registration comes back', async () => {
    const worker = await ses.serviceWorkers.startWorkerForScope(keep);
    assert.strictEqual(worker.scope, keep);
    assert.strictEqual(worker.scriptUrl, keep + 'sw.js');
    assert.ok(ses.serviceWorkers.getAllRunning()[worker.versionId]);
  });
  await check('in-memory and cleared registrations are gone', async () => {
    await assert.rejects(memory.serviceWorkers.startWorkerForScope(keep));
    await assert.rejects(cleared.serviceWorkers.startWorkerForScope(keep));
  });
}

app.whenReady().then(async () => {
  session.fromPartition('').registerPreloadScript({
    type: 'service-worker',
    filePath: path.join(__dirname, 'preloads', 'realm.js'),
  });
  const run = process.env.SW_RUN;
  try {
    await (run ? runs(run) : main());
  } catch (error) {
    failures++;
    console.log(`FAILED run: ${error && error.stack || error}`);
  }
  if (failures === 0) console.log('all checks passed');
  app.exit(failures === 0 ? 0 : 1);
});
