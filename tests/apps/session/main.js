// The session module from a main script: partitions and storage paths,
// the class, receivers, TLS settings and preload scripts, over the test
// controls of the browser contexts. With VIREO_SESSION_PHASE set to
// "write" or "read" it checks instead that a persistent context's
// preferences and media salt outlive the process. Prints each failed check
// and exits 1 when any failed.
const { app, session } = require('vireo');
const fs = require('fs');
const path = require('path');

const controls = process._linkedBinding('session_test');
const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const thrown = (fn) => {
  try { fn(); } catch (e) { return e; }
  return null;
};
const throws = (fn, type, length) => {
  const e = thrown(fn);
  return e instanceof type && (length === undefined ||
    e.message.length === length);
};

// The script side's set-up and the application's event, counted from the
// start.
let initCount = 0;
const originalInit = session.Session.prototype._init;
session.Session.prototype._init = function() {
  initCount++;
  return originalInit.call(this);
};
const created = [];
app.on('session-created', (event, s) => created.push(s));

const notReady = thrown(() => session.fromPartition(''));
check('not-ready-partition', notReady instanceof TypeError &&
  notReady.message.length === 46);
check('not-ready-path', throws(() => session.fromPath('/tmp/x'), TypeError,
  46));
check('not-ready-no-context', controls.contextCount() === 0);

function partitions() {
  const defaults = session.fromPartition('');
  check('persist-empty-is-default', session.fromPartition('persist:') ===
    defaults);
  check('default-persistent', defaults.isPersistent());
  const a = session.fromPartition('persist:a');
  const b = session.fromPartition('a');
  check('persist-a-vs-a', a !== b && a.isPersistent() && !b.isPersistent());
  check('same-again', session.fromPartition('persist:a') === a &&
    session.fromPartition('a') === b);
  const upper = session.fromPartition('Persist:a');
  check('prefix-case-sensitive', !upper.isPersistent() && upper !== b);
  check('init-once-each', initCount === 4);
  check('event-once-each', created.length === 4 && created[0] === defaults &&
    created[3] === upper);
  check('in-memory-path-null', b.storagePath === null &&
    b.getStoragePath() === null);
  const root = app.getPath('sessionData');
  check('default-path', defaults.storagePath === root);
  check('partition-path', a.getStoragePath() === a.storagePath &&
    a.storagePath === path.join(root, 'Partitions', 'a'));
  check('session-class', a instanceof session.Session &&
    typeof a.on === 'function');
}

// An init hook that throws takes the uncaught-exception path; the session
// is made and announced all the same.
function throwingInitHook() {
  let caught = null;
  process.once('uncaughtException', (e) => { caught = e; });
  const hook = session.Session.prototype._init;
  session.Session.prototype._init = function() {
    throw new Error('init failed');
  };
  const s = session.fromPartition('throwing');
  session.Session.prototype._init = hook;
  check('throwing-init-session', s instanceof session.Session &&
    created.at(-1) === s && session.fromPartition('throwing') === s);
  check('throwing-init-reported', caught?.message === 'init failed');
}

function storagePaths() {
  const before = controls.contextCount();
  check('relative-path', throws(() => session.fromPath('rel/dir'), Error, 33));
  check('empty-path', throws(() => session.fromPath(''), Error, 27));
  check('path-not-string', throws(() => session.fromPath(5), TypeError));
  check('bad-paths-no-context', controls.contextCount() === before);
  const dir = fs.mkdtempSync(path.join(app.getPath('temp'), 'session-'));
  const s = session.fromPath(dir);
  check('same-path-same-session', session.fromPath(dir) === s &&
    session.fromPath(dir + '/') === s);
  check('path-session', s.isPersistent() && s.storagePath === dir);
  check('path-context', controls.contextCount() === before + 1);
}

function classAndReceivers() {
  check('new-throws', throws(() => new session.Session(), Error, 44));
  const s = session.fromPartition('receivers');
  const before = s.getPreloadScripts().length;
  const proto = session.Session.prototype;
  check('method-on-plain-object', throws(() => proto.isPersistent.call({}),
    TypeError));
  check('register-on-plain-object', throws(() =>
    proto.registerPreloadScript.call({},
      { type: 'frame', filePath: '/p.js' }), TypeError));
  check('no-effect', s.getPreloadScripts().length === before);
  check('accessor-on-prototype', throws(() => proto.storagePath, TypeError));
}

// The settings reach the network context through its pipe: waits for
// `done` to hold, at most two seconds.
async function until(done) {
  const deadline = Date.now() + 2000;
  while (!done() && Date.now() < deadline) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  return done();
}

async function sslSettings() {
  const s = session.fromPartition('tls');
  s.setSSLConfig({ disabledCipherSuites: [5, 65537, 3] });
  check('ssl-sorted-low-bits', await until(() => {
    const config = controls.networkSslConfig(s);
    return config.disabledCipherSuites.join() === '1,3,5' &&
      config.minVersion === 0 && config.maxVersion === 1;
  }));
  s.setSSLConfig({ minVersion: 'tls1.3', maxVersion: 5 });
  check('ssl-versions', await until(() => {
    const config = controls.networkSslConfig(s);
    return config.minVersion === 1 && config.maxVersion === 1 &&
      config.disabledCipherSuites.length === 0;
  }));
  for (const bad of [{ minVersion: 'tls1.1' }, { disabledCipherSuites: 3 },
    { disabledCipherSuites: ['x'] }, 'tls1.2']) {
    check(`ssl-bad ${JSON.stringify(bad)}`,
      throws(() => s.setSSLConfig(bad), TypeError));
  }
  s.setSSLConfig({ disabledCipherSuites: [9] });
  check('ssl-bad-no-effect', await until(() =>
    controls.networkSslConfig(s).disabledCipherSuites.join() === '9'));
}

function preloadScripts() {
  const s = session.fromPartition('preload');
  const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
  const script = { type: 'frame', filePath: '/abs/one.js' };
  const first = s.registerPreloadScript(script);
  const second = s.registerPreloadScript(script);
  check('generated-id', uuid.test(first) && uuid.test(second) &&
    first !== second);
  const numeric = s.registerPreloadScript({ ...script, id: 7 });
  check('numeric-id-replaced', uuid.test(numeric));

  s.registerPreloadScript({ type: 'service-worker', filePath: '/abs/sw.js',
    id: 'dup' });
  const duplicate = thrown(() => s.registerPreloadScript({ type: 'frame',
    filePath: '/abs/other.js', id: 'dup' }));
  check('duplicate-id', duplicate instanceof Error &&
    duplicate.message.length === 52 + 'dup'.length &&
    duplicate.message.endsWith('dup'));
  check('duplicate-kept-one',
    s.getPreloadScripts().filter((p) => p.id === 'dup').length === 1);

  const relative = thrown(() => s.registerPreloadScript({ type: 'frame',
    filePath: 'rel/x.js', id: 'rel-refused' }));
  check('relative-refused', relative instanceof Error &&
    relative.message.length === 42 + 'rel/x.js'.length &&
    relative.message.endsWith('rel/x.js'));
  check('relative-allowed', s.registerPreloadScript({ type: 'frame',
    filePath: 'rel/allowed.js', id: 'rel', allowRelativePath: true }) ===
    'rel');

  // What registration refuses as a conversion error.
  for (const bad of [{ type: 'Frame', filePath: '/a.js' },
    { type: 'frame' }, { filePath: '/a.js' }, 'frame', null]) {
    check(`preload-bad ${JSON.stringify(bad)}`,
      throws(() => s.registerPreloadScript(bad), TypeError));
  }

  const other = session.fromPartition('preload-order');
  for (const id of ['x', 'y', 'z']) {
    other.registerPreloadScript({ type: 'frame', filePath: `/abs/${id}.js`,
      id });
  }
  other.unregisterPreloadScript('y');
  const remaining = other.getPreloadScripts();
  check('unregister-middle', remaining.map((p) => p.id).join() === 'x,z');
  check('record-shape', remaining[1].type === 'frame' &&
    remaining[1].filePath === '/abs/z.js' &&
    remaining[1].allowRelativePath === false);
  const unknown = thrown(() => other.unregisterPreloadScript('nope'));
  check('unregister-unknown', unknown instanceof Error &&
    unknown.message.length === 58 + 'nope'.length);
  check('unregister-unknown-no-effect',
    other.getPreloadScripts().length === 2);
  check('lists-apart', s.getPreloadScripts().length === 5);
}

// Run twice on one user-data directory: the first run writes, the second
// finds what it wrote.
function acrossProcesses(phase) {
  const s = session.fromPartition('persist:kept');
  const record = path.join(app.getPath('userData'), 'record.json');
  if (phase === 'write') {
    check('salt-set', controls.mediaSalt(s).length > 0);
    controls.setStringPref(s, 'written');
    fs.writeFileSync(record, JSON.stringify({ salt: controls.mediaSalt(s) }));
    return;
  }
  check('pref-file', fs.existsSync(path.join(s.storagePath, 'Preferences')));
  const { salt } = JSON.parse(fs.readFileSync(record, 'utf8'));
  check('pref-read-back', controls.getStringPref(s) === 'written');
  check('salt-kept', controls.mediaSalt(s) === salt);
  controls.resetMediaSalt(s);
  check('salt-reset', controls.mediaSalt(s) !== salt &&
    controls.mediaSalt(s).length > 0);
}

app.whenReady().then(async () => {
  const phase = process.env.VIREO_SESSION_PHASE;
  if (phase) {
    acrossProcesses(phase);
    return;
  }
  partitions();
  throwingInitHook();
  storagePaths();
  classAndReceivers();
  await sslSettings();
  preloadScripts();
}).catch((e) => failures.push(`threw ${e.stack}`)).finally(() => {
  if (failures.length) {
    process.stderr.write(`failed: ${failures.join(' | ')}\n`);
    process.exit(1);
  }
  app.quit();
});
