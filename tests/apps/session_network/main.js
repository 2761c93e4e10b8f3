// A session's lookups and network settings against this script's own
// loopback server. Run with host rules mapping a.test to 127.0.0.1 and
// gone.test to ~NOTFOUND, and the proxy variables cleared. Each failed
// check prints "FAILED <name>: <why>"; the app then exits 1.
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const https = require('https');
const os = require('os');
const path = require('path');
const { app, net, session, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});

const seen = [];
let base = '';
const sockets = new Set();
const server = http.createServer((req, res) => {
  seen.push(req.headers);
  if (req.url === '/auth') {
    const expected = `Basic ${Buffer.from('user:secret').toString('base64')}`;
    if (req.headers.authorization === expected) return res.end('welcome');
    res.statusCode = 401;
    res.setHeader('WWW-Authenticate', 'Basic realm="vault"');
    return res.end('who');
  }
  res.end('ok');
});

// Runs one load of the session; resolves with the body and whether a
// login question came (answered with the right credentials).
function load(ses, path, options = {}) {
  return new Promise((resolve) => {
    const got = { body: '', asked: 0 };
    const loader = net.createUrlLoader({ url: base + path, session: ses,
      ...options });
    loader.on('login', (event, info, answer) => {
      got.asked++;
      event.preventDefault();
      answer('user', 'secret');
    });
    loader.on('data', (event, chunk, resume) => {
      got.body += Buffer.from(chunk).toString();
      resume();
    });
    loader.on('complete', () => resolve(got));
    loader.on('error', (event, error) => resolve({ error }));
  });
}

const journal = (prefix) =>
  process._linkedBinding('app_testing').journalEntries(prefix);

const checks = {
  async 'hosts resolve through the session'() {
    const ses = session.fromPartition('');
    const local = await ses.resolveHost('localhost');
    assert.ok(local.endpoints.length > 0);
    for (const { address } of local.endpoints) {
      assert.ok(['127.0.0.1', '::1'].includes(address), address);
    }
    const mapped = await ses.resolveHost('a.test', { queryType: 'A' });
    assert.deepStrictEqual(mapped.endpoints.map((e) => e.address),
      ['127.0.0.1']);
    await assert.rejects(ses.resolveHost('gone.test'),
      { message: 'net::ERR_NAME_NOT_RESOLVED' });
    assert.throws(() => ses.resolveHost(5), TypeError);
    assert.strictEqual(await ses.clearHostResolverCache(), undefined);
    const again = await ses.resolveHost('a.test');
    assert.strictEqual(again.endpoints[0].address, '127.0.0.1');
  },

  async 'the user agent and languages go with later loads'() {
    const ses = session.fromPartition('agent');
    ses.setUserAgent('UA/1', 'en-US,fr');
    assert.strictEqual(ses.getUserAgent(), 'UA/1');
    seen.length = 0;
    await load(ses, '/plain');
    assert.strictEqual(seen[0]['user-agent'], 'UA/1');
    assert.strictEqual(seen[0]['accept-language'], 'en-US,fr;q=0.9');
    // Without languages the earlier ones stay.
    ses.setUserAgent('UA/2');
    seen.length = 0;
    await load(ses, '/plain');
    assert.strictEqual(seen[0]['user-agent'], 'UA/2');
    assert.strictEqual(seen[0]['accept-language'], 'en-US,fr;q=0.9');
    // Other sessions keep theirs.
    assert.notStrictEqual(session.fromPartition('').getUserAgent(), 'UA/2');
  },

  async 'a cleared authentication cache asks again'() {
    const ses = session.fromPartition('auth');
    let got = await load(ses, '/auth');
    assert.deepStrictEqual([got.body, got.asked], ['welcome', 1]);
    got = await load(ses, '/auth');
    assert.deepStrictEqual([got.body, got.asked], ['welcome', 0]);
    assert.strictEqual(await ses.clearAuthCache(), undefined);
    got = await load(ses, '/auth');
    assert.deepStrictEqual([got.body, got.asked], ['welcome', 1]);
  },

  async 'an offline session fails its loads until emulation ends'() {
    const ses = session.fromPartition('offline');
    ses.enableNetworkEmulation({ offline: true });
    const failed = await load(ses, '/plain');
    assert.strictEqual(failed.error, 'net::ERR_INTERNET_DISCONNECTED');
    // A page of the session fails alike; other sessions load.
    const window = new WebPageWindow({ show: false,
      webPreferences: { partition: 'offline' } });
    const code = await new Promise((resolve) => {
      window.webContents.once('did-fail-load', (event, errorCode) =>
        resolve(errorCode));
      window.webContents.loadPage(base + '/plain', {});
    });
    assert.strictEqual(code, -106);
    window.destroy();
    assert.strictEqual((await load(session.fromPartition(''), '/plain')).body,
      'ok');
    ses.disableNetworkEmulation();
    assert.strictEqual((await load(ses, '/plain')).body, 'ok');
    // Latencies in milliseconds become microseconds (NaN and 0 none,
    // saturating); throughputs pass as given.
    const controls = process._linkedBinding('app_testing');
    const entries = () =>
      controls.journalEntries('network.SetNetworkConditions(');
    for (const [options, entry] of [
      [{ latency: 150, downloadThroughput: 1500 }, 'online, 150000, 1500, 0'],
      [{ latency: NaN, uploadThroughput: -5 }, 'online, 0, 0, -5'],
      [{ latency: 1e300 }, 'online, 9223372036854775807, 0, 0'],
      [{ latency: '5', offline: 1 }, 'online, 0, 0, 0'],
    ]) {
      const before = entries().length;
      ses.enableNetworkEmulation(options);
      assert.deepStrictEqual(entries().slice(before),
        [`network.SetNetworkConditions(${entry})`], JSON.stringify(options));
    }
    assert.strictEqual((await load(ses, '/plain')).body, 'ok');
    ses.disableNetworkEmulation();
    assert.strictEqual(entries().pop(), 'network.SetNetworkConditions(online, 0, 0, 0)');
    assert.throws(() => ses.enableNetworkEmulation(5), TypeError);
  },

  async "a session's proxy settings steer its next loads"() {
    const ses = session.fromPartition('proxied');
    const asked = [];
    const proxy = http.createServer((req, res) => {
      asked.push(req.url);
      res.end('via proxy');
    });
    await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
    const at = `127.0.0.1:${proxy.address().port}`;
    try {
      // [options, the proxies resolveProxy answers for http://a.test/]
      for (const [options, answer] of [
        [{ proxyRules: `http=${at}` }, `PROXY ${at}`],
        [{}, 'DIRECT'],
        [undefined, 'DIRECT'],
        [{ mode: 'direct', proxyRules: `http=${at}` }, 'DIRECT'],
        // A PAC script no engine here runs fails: no information.
        [{ pacScript: 'http://a.test/proxy.pac' }, ''],
        [{ mode: 'fixed_servers', proxyRules: `${at}`,
          proxyBypassRules: 'a.test' }, 'DIRECT'],
      ]) {
        assert.strictEqual(await ses.setProxy(options), undefined);
        assert.strictEqual(await ses.resolveProxy('http://a.test/'), answer,
          JSON.stringify(options));
      }
      await ses.setProxy({ proxyRules: `http=${at}` });
      // Right after the promise the next load goes through the proxy.
      const url = `http://a.test/`;
      const got = await new Promise((resolve) => {
        let body = '';
        const loader = net.createUrlLoader({ url, session: ses });
        loader.on('data', (event, chunk, resume) => {
          body += Buffer.from(chunk).toString();
          resume();
        });
        loader.on('complete', () => resolve(body));
        loader.on('error', (event, error) => resolve(error));
      });
      assert.strictEqual(got, 'via proxy');
      assert.deepStrictEqual(asked, [url]);
      // An unknown mode keeps what was there.
      await assert.rejects(ses.setProxy({ mode: 'sideways' }), {
        message: 'Unknown proxy mode; expected direct, auto_detect, ' +
          'pac_script, fixed_servers or system' });
      assert.strictEqual(await ses.resolveProxy(url), `PROXY ${at}`);
      assert.strictEqual(await ses.reloadProxyConfig(), undefined);
      // Other sessions go direct.
      assert.strictEqual(await session.fromPartition('').resolveProxy(url),
        'DIRECT');
    } finally {
      proxy.close();
    }
  },

  async 'a preconnect opens connections and sends nothing'() {
    const ses = session.fromPartition('preconnected');
    let opened = 0;
    const count = () => opened++;
    server.on('connection', count);
    try {
      const requests = seen.length;
      ses.preconnect({ url: `${base}/`, numSockets: 3 });
      for (let i = 0; i < 500 && opened < 3; i++) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      assert.strictEqual(opened, 3);
      assert.strictEqual(seen.length, requests, 'no request yet');
      // The next load connects itself and lets them go.
      assert.deepStrictEqual(await load(ses, '/plain'),
        { body: 'ok', asked: 0 });
      assert.ok(journal('network.preconnected-released(').length > 0);
    } finally {
      server.off('connection', count);
    }
    const message = 'numSockets must be between 1 and 6, inclusive';
    for (const [options, error] of [
      [undefined, 'A preconnect needs the url option: a valid URL text.'],
      [{ url: 'not a url' }, 'A preconnect needs the url option: a valid URL text.'],
      [{ url: base, numSockets: 0 }, message],
      [{ url: base, numSockets: 7 }, message],
    ]) {
      assert.throws(() => ses.preconnect(options), { name: 'TypeError',
        message: error });
    }
    // Nothing listens there: the connections fail unseen.
    const closed = 'http://127.0.0.1:1/';
    assert.strictEqual(ses.preconnect({ url: closed, numSockets: 6 }),
      undefined);
    assert.strictEqual(ses.preconnect({ url: closed, numSockets: 'x' }),
      undefined);
  },

  async 'TLS versions and cipher suites apply to new connections'() {
    const tls = process._linkedBinding('certificate_test');
    const root = tls.createCertificate({ commonName: 'Settings Root',
      authority: true });
    const leaf = tls.createCertificate({ commonName: 'Settings Leaf',
      ipAddresses: ['127.0.0.1'], issuer: root });
    tls.addTrustedRoot(root.certificate);
    // [server's TLS options, the session's settings, whether a load works]
    const table = [
      [{ maxVersion: 'TLSv1.2' }, {}, true],
      [{ maxVersion: 'TLSv1.2' }, { minVersion: 'tls1.3' }, false],
      [{ minVersion: 'TLSv1.3' }, { maxVersion: 'tls1.2' }, false],
      [{ minVersion: 'TLSv1.3' }, { minVersion: 'tls1.3' }, true],
      // One suite alone (0xc02b), then disabled.
      [{ maxVersion: 'TLSv1.2', ciphers: 'ECDHE-ECDSA-AES128-GCM-SHA256' },
        { disabledCipherSuites: [0xc02b] }, false],
      [{ maxVersion: 'TLSv1.2', ciphers: 'ECDHE-ECDSA-AES128-GCM-SHA256' },
        { disabledCipherSuites: [0xc02c] }, true],
    ];
    for (const [index, [serverOptions, config, works]] of table.entries()) {
      const server = https.createServer({ cert: leaf.certificate,
        key: leaf.key, ...serverOptions }, (req, res) => res.end('secure'));
      await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
      const ses = session.fromPartition(`tls-${index}`);
      ses.setSSLConfig(config);
      const url = `https://127.0.0.1:${server.address().port}/`;
      const got = await new Promise((resolve) => {
        const loader = net.createUrlLoader({ url, session: ses });
        loader.on('data', (event, chunk, resume) => resume());
        loader.on('complete', () => resolve('loaded'));
        loader.on('error', (event, error) => resolve(error));
      });
      server.close();
      const label = `${JSON.stringify(serverOptions)} ${JSON.stringify(config)}`;
      if (works) assert.strictEqual(got, 'loaded', label + ' ' + got);
      else assert.match(got, /^net::ERR_SSL_/, label + ' ' + got);
    }
  },

  async "the network log records a session's loads"() {
    const ses = session.fromPartition('logged');
    const log = ses.netLog;
    assert.strictEqual(ses.netLog, log);
    assert.strictEqual(log.currentlyLogging, false);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'net-log-'));
    const file = path.join(dir, 'log.json');
    // The credentials the login answers with, as the header carries them,
    // and a cookie the loads send.
    const secret = Buffer.from('user:secret').toString('base64');
    const cookie = 'crumb-7f3a9c';
    await ses.cookies.set({ url: base, name: 'jar', value: cookie });
    for (const [args, message] of [
      [[''], 'The path of the log file must not be empty'],
      [[file, { captureMode: 'all' }], 'Invalid capture mode for logs'],
      [[file, { maxFileSize: 'big' }], 'The maxFileSize is no integer'],
    ]) {
      assert.throws(() => log.startLogging(...args), { name: 'TypeError',
        message });
    }
    await assert.rejects(log.stopLogging(), { message: 'No log is being taken.' });
    // [capture mode, whether credentials and cookies show, whether bytes do]
    for (const [captureMode, shown, bytes] of [
      ['everything', true, true],
      ['includeSensitive', true, false],
      [undefined, false, false],
    ]) {
      const started = log.startLogging(file, captureMode ? { captureMode } : {});
      assert.strictEqual(log.currentlyLogging, true);
      assert.throws(() => log.startLogging(file),
        { message: 'The network log is already running' });
      assert.strictEqual(await started, undefined);
      seen.length = 0;
      assert.strictEqual((await load(ses, '/auth',
        { useSessionCookies: true })).body, 'welcome');
      assert.strictEqual(seen.at(-1).cookie, `jar=${cookie}`);
      assert.strictEqual(await log.stopLogging(), undefined);
      assert.strictEqual(log.currentlyLogging, false);
      const text = fs.readFileSync(file, 'utf8');
      const parsed = JSON.parse(text);
      assert.ok(parsed.constants.clientInfo.command_line.includes('--host-rules'));
      assert.strictEqual(parsed.constants.logCaptureMode,
        { everything: 3, includeSensitive: 2 }[captureMode] || 1);
      const types = Object.fromEntries(
        Object.entries(parsed.constants.logEventTypes).map(([k, v]) => [v, k]));
      const sent = parsed.events.filter((event) =>
        types[event.type] === 'HTTP_TRANSACTION_SEND_REQUEST_HEADERS');
      assert.ok(sent.some((event) =>
        event.params.headers.some((line) => line.startsWith('GET /auth'))));
      assert.strictEqual(text.includes(secret), shown, captureMode);
      // The Cookie line is there in every mode; its value only when shown.
      assert.ok(sent.some((event) => event.params.headers.some((line) =>
        /^cookie: /i.test(line))), captureMode);
      assert.strictEqual(text.includes(cookie), shown, captureMode);
      const received = parsed.events.filter((event) =>
        types[event.type] === 'SOCKET_BYTES_RECEIVED');
      assert.strictEqual(received.some((event) =>
        Buffer.from(event.params.bytes || '', 'base64').toString() ===
          'welcome'),
      bytes, captureMode);
    }
    // Past its limit a log drops events and still parses.
    await log.startLogging(file, { captureMode: 'everything', maxFileSize: 1500 });
    await load(ses, '/plain');
    await log.stopLogging();
    const limited = JSON.parse(fs.readFileSync(file, 'utf8'));
    assert.ok(fs.statSync(file).size < 1600);
    assert.ok(Array.isArray(limited.events));
    // A file that cannot be made rejects with the file's error.
    await assert.rejects(log.startLogging(path.join(dir, 'none', 'log.json')),
      /FILE_ERROR_NOT_FOUND|not found/i);
    assert.strictEqual(log.currentlyLogging, false);
    fs.rmSync(dir, { recursive: true });
  },

  async "closing the connections closes the server's kept-alive socket"() {
    const ses = session.fromPartition('connections');
    // Other sessions' connections stay open meanwhile.
    const others = new Set(sockets);
    const own = () => [...sockets].filter((socket) => !others.has(socket));
    await load(ses, '/plain');
    await load(ses, '/plain');
    assert.strictEqual(own().length, 1, 'one kept-alive connection');
    const [socket] = own();
    const closed = new Promise((resolve) => socket.on('close', resolve));
    assert.strictEqual(await ses.closeAllConnections(), undefined);
    await closed;
    await load(ses, '/plain');
    assert.strictEqual(own().length, 1);
    assert.notStrictEqual(own()[0], socket);
  },
};

server.on('connection', (socket) => {
  sockets.add(socket);
  socket.on('close', () => sockets.delete(socket));
});

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://a.test:${server.address().port}`;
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
