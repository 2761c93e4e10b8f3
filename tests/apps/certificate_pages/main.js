// Pages over https from loopback servers this test starts: a certificate
// that does not verify asks the application (certificate-error), and a
// server that asks for a client certificate gets the identity a listener
// picks (select-client-certificate), or none. Each failed check prints
// "failed: <name>: <why>"; the app then exits 1.
const assert = require('assert');
const https = require('https');
const { app, webContents } = require('vireo');
const { WebContents } = webContents;
require('v8').setFlagsFromString('--expose-gc');
const gc = require('vm').runInNewContext('gc');
const tls = process._linkedBinding('certificate_test');
const controls = process._linkedBinding('app_testing');

const root = tls.createCertificate({ commonName: 'Page Root', authority: true });
const signed = (name) => tls.createCertificate({ commonName: name, issuer: root });
const first = signed('First');
const second = signed('Second');
const stranger = signed('Stranger');

// A server on an OS-chosen port; `seen` lists, per request, the client
// certificate's common name or "none".
function startServer(cert, { requestCert = false } = {}) {
  const seen = [];
  const server = https.createServer({
    cert: cert.certificate, key: cert.key, requestCert, rejectUnauthorized: false,
  }, (req, res) => {
    const peer = req.socket.getPeerCertificate();
    seen.push(peer && peer.subject ? peer.subject.CN : 'none');
    res.setHeader('Content-Type', 'text/html');
    res.end('<title>served</title>');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    resolve({ server, seen, port, url: `https://127.0.0.1:${port}/page` });
  }));
}
const selfSigned = () => startServer(tls.createCertificate({ ipAddresses: ['127.0.0.1'] }));
const asking = () => startServer(
  tls.createCertificate({ ipAddresses: ['127.0.0.1'], issuer: root }), { requestCert: true });

// The load's error code, 0 when it committed; `start` begins it.
function finished(contents, start) {
  return new Promise((resolve) => {
    let error = 0;
    const onFail = (event, code) => { error = code; };
    contents.on('did-fail-load', onFail);
    contents.once('did-stop-loading', () => {
      contents.removeListener('did-fail-load', onFail);
      resolve(error);
    });
    start();
  });
}
const load = (contents, url) => finished(contents, () => contents.loadPage(url, {}));
function thrown(call) {
  try { call(); } catch (error) { return error; }
  return null;
}

let page;
const servers = [];
const track = async (started) => { const s = await started; servers.push(s.server); return s; };

const checks = {
  async 'an unheard certificate error fails the load'() {
    const { url, seen } = await track(selfSigned());
    assert.strictEqual(await load(page, url), -202);
    assert.deepStrictEqual(seen, []);
  },
  async 'trusted once, the page loads and a reload asks nothing'() {
    const cert = tls.createCertificate({ ipAddresses: ['127.0.0.1'] });
    const { url, seen } = await track(startServer(cert));
    const events = [];
    app.on('certificate-error', (event, ...args) => {
      events.push(args);
      event.preventDefault();
      args[4](true);
      args[4](true);
    });
    assert.strictEqual(await load(page, url), 0);
    assert.strictEqual(await finished(page, () => page.reload()), 0);
    app.removeAllListeners('certificate-error');
    assert.strictEqual(events.length, 1);
    const [contents, eventUrl, error, certificate, decide, mainFrame] = events[0];
    assert.strictEqual(contents, page);
    assert.strictEqual(eventUrl, url);
    assert.strictEqual(error, 'net::ERR_CERT_AUTHORITY_INVALID');
    assert.strictEqual(certificate.data, cert.certificate);
    assert.strictEqual(typeof decide, 'function');
    assert.strictEqual(mainFrame, true);
    assert.deepStrictEqual(seen, ['none', 'none']);
  },
  async 'false fails the load; no argument throws and decides nothing'() {
    const { url } = await track(selfSigned());
    app.once('certificate-error', (event, c, u, e, cert, decide) => {
      event.preventDefault();
      assert.ok(thrown(() => decide()) instanceof TypeError);
      decide(false);
    });
    assert.strictEqual(await load(page, url), -202);
  },
  async "a frame's certificate error says it is no main frame"() {
    const { url } = await track(selfSigned());
    const seen = new Promise((resolve) => app.once('certificate-error',
      (event, contents, eventUrl, e, c, d, mainFrame) => resolve([contents, eventUrl, mainFrame])));
    await load(page, `data:text/html,<iframe src="${url}"></iframe>`);
    assert.deepStrictEqual(await seen, [page, url, false]);
  },
  async "a document's own load asks as no main frame"() {
    const { url } = await track(selfSigned());
    const asked = new Promise((resolve) => app.once('certificate-error',
      (event, contents, eventUrl, e, c, decide, mainFrame) => {
        event.preventDefault();
        decide(true);
        resolve([contents, eventUrl, mainFrame]);
      }));
    const script = url.replace('/page', '/script.js');
    await load(page, `data:text/html,<script src="${script}"></script>`);
    assert.deepStrictEqual(await asked, [page, script, false]);
  },
  async 'an unheard client-certificate request sends none'() {
    assert.strictEqual(tls.addTrustedRoot(root.certificate), 1);
    assert.ok(tls.addClientIdentity(first.certificate, first.key));
    assert.ok(tls.addClientIdentity(second.certificate, second.key));
    const { url, seen } = await track(asking());
    assert.strictEqual(await load(page, url), 0);
    assert.deepStrictEqual(seen, ['none']);
  },
  async 'the second identity reaches the server'() {
    const { url, seen, port } = await track(asking());
    const events = [];
    app.on('select-client-certificate', (event, ...args) => {
      events.push(args);
      event.preventDefault();
      args[3](args[2][1]);
    });
    assert.strictEqual(await load(page, url), 0);
    assert.strictEqual(await load(page, url), 0);
    app.removeAllListeners('select-client-certificate');
    assert.strictEqual(events.length, 1);
    const [contents, hostAndPort, certificates, select] = events[0];
    assert.strictEqual(contents, page);
    assert.strictEqual(hostAndPort, `127.0.0.1:${port}`);
    assert.deepStrictEqual(certificates.map((c) => c.data),
      [first.certificate, second.certificate]);
    assert.strictEqual(typeof select, 'function');
    assert.deepStrictEqual(seen, ['Second', 'Second']);
  },
  async 'null and two arguments send none'() {
    for (const args of [[null], [{ data: first.certificate }, 'extra']]) {
      const { url, seen } = await track(asking());
      app.once('select-client-certificate', (event, c, h, l, select) => {
        event.preventDefault();
        select(...args);
      });
      assert.strictEqual(await load(page, url), 0);
      assert.deepStrictEqual(seen, ['none'], String(args.length));
    }
  },
  async 'a value that is no object throws and decides nothing'() {
    const { url, seen } = await track(asking());
    app.once('select-client-certificate', (event, c, h, list, select) => {
      event.preventDefault();
      const error = thrown(() => select(5));
      assert.ok(error instanceof Error && error.message.length === 35);
      select(list[0]);
    });
    assert.strictEqual(await load(page, url), 0);
    assert.deepStrictEqual(seen, ['First']);
  },
  async 'an unmatched certificate, once collected, fails the load'() {
    const { url, seen } = await track(asking());
    app.once('select-client-certificate', (event, c, h, l, select) => {
      event.preventDefault();
      select({ data: stranger.certificate });
    });
    const loaded = load(page, url);
    let result;
    loaded.then((code) => { result = code; });
    for (let i = 0; i < 50 && result === undefined; ++i) {
      gc();
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    assert.strictEqual(await loaded, -110);
    assert.deepStrictEqual(seen, []);
  },
  async 'the journal keeps each decision and retry'() {
    const withoutPorts = (prefix) => controls.journalEntries(prefix)
      .map((entry) => entry.replace(/127\.0\.0\.1:\d+/, '127.0.0.1:P'));
    assert.deepStrictEqual(withoutPorts('certificate-error: '), [
      'certificate-error: 127.0.0.1 ERR_CERT_AUTHORITY_INVALID refused',
      'certificate-error: 127.0.0.1 ERR_CERT_AUTHORITY_INVALID continue',
      'certificate-error: 127.0.0.1 ERR_CERT_AUTHORITY_INVALID refused',
      'certificate-error: 127.0.0.1 ERR_CERT_AUTHORITY_INVALID refused',
      'certificate-error: 127.0.0.1 ERR_CERT_AUTHORITY_INVALID continue',
    ]);
    assert.deepStrictEqual(withoutPorts('client-certificate: '), [
      'client-certificate: 127.0.0.1:P none',
      'client-certificate: 127.0.0.1:P identity Second',
      'client-certificate: 127.0.0.1:P none',
      'client-certificate: 127.0.0.1:P none',
      'client-certificate: 127.0.0.1:P identity First',
      'client-certificate: 127.0.0.1:P cancelled',
    ]);
    const retries = withoutPorts('network.client-certificate(');
    assert.strictEqual(retries.length, 6);
    assert.strictEqual(retries[1],
      'network.client-certificate(127.0.0.1:P -> retry with certificate)');
    assert.strictEqual(retries[5], 'network.client-certificate(127.0.0.1:P -> cancelled)');
  },
};

app.whenReady().then(async () => {
  page = new WebContents({});
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.error(`failed: ${name}: ${error.message}`);
    }
  }
  for (const server of servers) server.close();
  if (failed) process.exit(1);
  app.quit();
});
