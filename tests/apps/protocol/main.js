// The protocol module from a main script: privileged schemes before and
// after ready, the protocol object's registry, and the answers of script
// handlers as the requester harness sees them. Prints each failed check
// and exits 1 when any failed.
const { app, session, protocol, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { Readable } = require('stream');

const harness = process._linkedBinding('protocol_test');
const failures = [];
const check = (name, ok, detail) => {
  if (!ok) failures.push(detail === undefined ? name : `${name}: ${detail}`);
};
const thrownBy = (fn) => {
  try { fn(); } catch (e) { return e; }
  return null;
};
const errorOf = (fn, length) => {
  const e = thrownBy(fn);
  return e instanceof Error && e.message.length === length;
};
const schemeSwitches = () => harness.browserArgv()
  .filter((arg) => /^--[a-z-]*schemes=/.test(arg));

// Privileged schemes, before ready: refused arguments register nothing.
const refused = [
  ['not-array', {}, 44],
  ['number-scheme', [{ scheme: 5 }], 44],
  ['valid-then-bad', [{ scheme: 'ok', privileges: { standard: true } },
    { scheme: {} }], 44],
  ['null-entry', [null], 44],
  ['code-cache-alone', [{ scheme: 'x', privileges: { codeCache: true } }], 87],
];
for (const [name, value, length] of refused) {
  check(`privileged-${name}`,
    errorOf(() => protocol.registerSchemesAsPrivileged(value), length));
}
check('privileged-refused-leave-nothing', schemeSwitches().length === 0 &&
  protocol.getStandardSchemes().length === 0, schemeSwitches().join(' '));

protocol.registerSchemesAsPrivileged([{
  scheme: 'app',
  privileges: { standard: true, secure: 1, corsEnabled: 'yes', stream: {},
    codeCache: true },
}, { scheme: 'plain' }]);
check('privileged-switches', JSON.stringify(schemeSwitches()) ===
  JSON.stringify(['--secure-schemes=app', '--cors-schemes=app',
    '--standard-schemes=app', '--streaming-schemes=app',
    '--code-cache-schemes=app']), schemeSwitches().join(' '));
check('privileged-standard-list',
  JSON.stringify(protocol.getStandardSchemes()) === '["app"]');
// A second call carries both calls' schemes, each switch once.
protocol.registerSchemesAsPrivileged([{
  scheme: 'two', privileges: { standard: true, bypassCSP: true },
}]);
check('privileged-second-call', JSON.stringify(schemeSwitches()) ===
  JSON.stringify(['--secure-schemes=app', '--cors-schemes=app',
    '--standard-schemes=app,two', '--streaming-schemes=app',
    '--code-cache-schemes=app', '--bypasscsp-schemes=two']),
  schemeSwitches().join(' '));
check('protocol-class-not-constructible', errorOf(
  () => new protocol.Protocol(), 34));

// A loopback server that records what reaches it.
const received = [];
const server = http.createServer((req, res) => {
  let body = '';
  req.on('data', (chunk) => { body += chunk; });
  req.on('end', () => {
    received.push({ method: req.method, url: req.url, body });
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(`served ${req.method} ${req.url}`);
  });
});

const tick = () => new Promise((resolve) => setTimeout(resolve, 20));

async function registry(p) {
  const noop = () => {};
  check('register-first', p.registerStringProtocol('reg', noop) === true);
  check('register-second', p.registerBufferProtocol('reg', noop) === false);
  check('intercept-independent', p.interceptStringProtocol('reg', noop));
  check('unregister-keeps-intercept', p.unregisterProtocol('reg') &&
    !p.isProtocolRegistered('reg') && p.isProtocolIntercepted('reg'));
  check('unregister-absent', p.unregisterProtocol('reg') === false);
  check('unintercept', p.uninterceptProtocol('reg') &&
    !p.uninterceptProtocol('reg'));
  check('bad-scheme', thrownBy(() => p.registerStringProtocol(5, noop))
    instanceof TypeError);
  check('bad-handler', thrownBy(() => p.registerStringProtocol('x', 'no'))
    instanceof TypeError);

  const warnings = [];
  const onWarning = (w) => warnings.push(w.name);
  // The warnings are expected here; they stay off the test's output.
  const printers = process.listeners('warning');
  printers.forEach((l) => process.removeListener('warning', l));
  process.on('warning', onWarning);
  const results = [];
  p.registerStringProtocol('cb', noop, (e) => results.push(e));
  p.registerStringProtocol('cb', noop, (e) => results.push(e));
  p.unregisterProtocol('cb', (e) => results.push(e));
  p.unregisterProtocol('cb', (e) => results.push(e));
  p.registerStringProtocol('cb2', noop, 'not a function');
  const handled = await Promise.all(['https', 'nope', 'cb2']
    .map((s) => p.isProtocolHandled(s)));
  await tick();
  process.removeListener('warning', onWarning);
  printers.forEach((l) => process.on('warning', l));
  check('completion-results', results.length === 4 && results[0] === null &&
    results[1] instanceof Error && results[1].message.length === 30 &&
    results[2] === null && results[3].message.length === 31);
  check('completion-warnings', warnings.filter(
    (n) => n === 'ProtocolDeprecationNotice').length === 4, warnings.join());
  check('is-handled', JSON.stringify(handled) === '[true,false,true]' &&
    warnings.filter((n) => n === 'ProtocolIsHandledDeprecationNotice')
      .length === 3);
}

function allowOriginLines(record) {
  return (record.headers || [])
    .filter((line) => line.startsWith('Access-Control-Allow-Origin:'));
}

async function answers(ses, p, port) {
  const load = (url, options) => harness.load(ses, url, options || {});
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-protocol-'));
  const file = path.join(tmp, 'page.html');
  fs.writeFileSync(file, '<p>file</p>');
  const calls = [];
  p.registerStringProtocol('str', (request, answer) => {
    calls.push(request.url);
    const which = new URL(request.url).pathname;
    if (which === '/empty') answer('');
    else if (which === '/origin') {
      answer({ data: 'o', headers: { 'Access-Control-Allow-Origin': 'x' } });
    } else if (which === '/status') answer({ error: -6 });
    else if (which === '/later') setTimeout(() => answer('late'), 10);
    else if (which === '/a') {
      answer({ statusCode: 302, headers: { Location: '/b' }, data: '' });
    } else answer({ data: 'hello', mimeType: 'text/plain' });
  });
  p.registerBufferProtocol('buf', (request, answer) => {
    answer(Buffer.from([0, 1, 2, 250]));
  });
  p.registerFileProtocol('fil', (request, answer) => answer({ path: file }));
  p.registerHttpProtocol('net', (request, answer) => {
    const which = new URL(request.url).pathname;
    answer({
      url: `http://127.0.0.1:${port}${which}`,
      method: which === '/post' ? 'POST' : 'GET',
      uploadData: { contentType: 'text/plain', data: 'sent body' },
    });
  });
  let lastStream = null;
  p.registerStreamProtocol('strm', (request, answer) => {
    const which = new URL(request.url).pathname;
    if (which === '/parts') {
      answer(Readable.from([Buffer.from('ab'), Buffer.from('cd')]));
    } else if (which === '/null') answer({ data: null });
    else if (which === '/text') answer({ data: 'plain text' });
    else if (which === '/noemitter') answer({ data: {} });
    else if (which === '/fails') {
      const stream = new Readable({ read() {} });
      answer({ statusCode: 200, data: stream });
      setTimeout(() => stream.destroy(new Error('broken')), 10);
    } else {
      lastStream = new Readable({ read() {} });
      answer(lastStream);
    }
  });
  p.registerProtocol('drop', () => {});

  const text = (record) => record.body.toString();
  let r = await load('str://host/page');
  check('string-body', text(r) === 'hello' && r.error === 0 &&
    JSON.stringify(r.lengths) === '[5,5,5]' && r.mimeType === 'text/plain',
    JSON.stringify(r));
  check('string-allow-origin', allowOriginLines(r).length === 1 &&
    allowOriginLines(r)[0].endsWith(': *'));
  r = await load('str://host/origin');
  check('allow-origin-kept', allowOriginLines(r).length === 1 &&
    allowOriginLines(r)[0].endsWith(': x'), JSON.stringify(r.headers));
  r = await load('str://host/empty');
  check('zero-bytes', r.error === 0 && r.body.length === 0 &&
    JSON.stringify(r.lengths) === '[0,0,0]', JSON.stringify(r));
  r = await load('str://host/status');
  check('bare-status', r.error === -6 && !r.headers &&
    JSON.stringify(r.journal) === '["complete -6"]', JSON.stringify(r));
  harness.setDataPipeCreationFails(true);
  const [noPipe, noStreamPipe] = await Promise.all(
    [load('str://host/page'), load('strm://host/parts')]);
  harness.setDataPipeCreationFails(false);
  check('no-body-pipe', noPipe.error === -12 && !noPipe.headers,
    JSON.stringify(noPipe));
  check('no-stream-pipe', noStreamPipe.error === -12 && !noStreamPipe.headers,
    JSON.stringify(noStreamPipe));
  r = await load('str://host/later');
  check('answer-later', text(r) === 'late' && r.error === 0);
  calls.length = 0;
  r = await load('str://host/a');
  check('redirect-calls-again', JSON.stringify(calls) ===
    '["str://host/a","str://host/b"]' && text(r) === 'hello' &&
    r.journal[0] === 'redirect str://host/b', JSON.stringify(r) +
    JSON.stringify(calls));
  r = await load('buf://host/');
  check('buffer-body', r.body.equals(Buffer.from([0, 1, 2, 250])) &&
    r.error === 0 && r.lengths[2] === 4);
  r = await load('fil://host/');
  check('file-body', text(r) === '<p>file</p>' && r.error === 0 &&
    allowOriginLines(r).length === 1 && r.mimeType === 'text/html',
    JSON.stringify(r));

  r = await load('net://host/post', { method: 'GET' });
  check('post-carries-upload', text(r) === 'served POST /post' &&
    received.some((q) => q.url === '/post' && q.body === 'sent body'),
    JSON.stringify(received) + JSON.stringify(r));
  r = await load('net://host/get');
  check('get-drops-upload', text(r) === 'served GET /get' &&
    received.some((q) => q.url === '/get' && q.body === ''),
    JSON.stringify(received));

  r = await load('strm://host/parts');
  check('stream-parts', text(r) === 'abcd' && r.error === 0 &&
    r.lengths[2] === 4, JSON.stringify(r));
  r = await load('strm://host/null');
  check('stream-null', r.body.length === 0 && r.error === 0 &&
    r.journal[0] === 'response', JSON.stringify(r));
  r = await load('strm://host/text');
  check('stream-text-member', r.error === -2 && !r.headers,
    JSON.stringify(r));
  r = await load('strm://host/noemitter');
  check('stream-no-emitter', r.error === -2, JSON.stringify(r));
  r = await load('strm://host/fails');
  check('stream-error-after-head', r.error === -2 &&
    r.journal[0] === 'response', JSON.stringify(r));
  r = await load('strm://host/open', { closeAfterResponse: true });
  await tick();
  check('stream-closed-early', lastStream && lastStream.destroyed &&
    ['end', 'error', 'readable'].every((e) => lastStream.listenerCount(e) ===
      0), lastStream && `${lastStream.destroyed}`);

  // An answer function nobody keeps: once collected, the load's pipes close
  // without a completion.
  const dropped = load('drop://host/');
  for (let i = 0; i < 10 && typeof global.gc === 'function'; i++) {
    global.gc();
    await tick();
  }
  r = await Promise.race([dropped, tick().then(() => tick()).then(() => null)]);
  check('dropped-answer', r && r.closed && !r.journal.some(
    (line) => line.startsWith('complete')), JSON.stringify(r));
  fs.rmSync(tmp, { recursive: true, force: true });
}

// Page loads: a custom scheme's handler and an https interceptor serve
// the documents that commit in renderers.
async function pages(p) {
  p.registerStringProtocol('app', (request, answer) => {
    answer({ data: '<title>From app scheme</title><p>app</p>' });
  });
  p.interceptStringProtocol('https', (request, answer) => {
    answer({ data: `<title>Intercepted ${new URL(request.url).host}</title>` });
  });
  const window = new WebPageWindow({ show: false });
  const titleAfter = async (url, expected) => {
    await new Promise((resolve) => {
      window.webContents.once('did-stop-loading', resolve);
      window.webContents.loadPage(url, {});
    });
    for (let i = 0; i < 100 && window.getTitle() !== expected; i++) {
      await tick();
    }
    return window.getTitle();
  };
  let title = await titleAfter('app://host/index.html', 'From app scheme');
  check('page-from-app-scheme', title === 'From app scheme', title);
  title = await titleAfter('https://example.test/',
    'Intercepted example.test');
  check('page-from-interceptor', title === 'Intercepted example.test', title);
  p.uninterceptProtocol('https');
  window.destroy();
}

app.whenReady().then(async () => {
  check('privileged-after-ready', errorOf(
    () => protocol.registerSchemesAsPrivileged([]), 73));
  const ses = session.fromPartition('');
  const p = ses.protocol;
  check('session-protocol', p instanceof protocol.Protocol &&
    ses.protocol === p);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    await registry(p);
    await answers(ses, p, server.address().port);
    await pages(p);
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  server.close();
  if (failures.length) {
    process.stderr.write(`failed: ${failures.join(' | ')}\n`);
    process.exit(1);
  }
  app.quit();
});
