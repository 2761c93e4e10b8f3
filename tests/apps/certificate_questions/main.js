// The application object's certificate questions, asked through the
// browser client as a page's load asks them: the certificate-error and
// select-client-certificate events, their decision functions and defaults,
// and the frame request forwarded to the page's object. Each failed check
// prints "failed: <name>: <why>"; the app then exits 1.
const assert = require('assert');
const { app, webContents } = require('vireo');
const { WebContents } = webContents;
require('v8').setFlagsFromString('--expose-gc');
const gc = require('vm').runInNewContext('gc');
const controls = process._linkedBinding('app_testing');
const tls = process._linkedBinding('certificate_test');

const root = tls.createCertificate({ commonName: 'Question Root', authority: true });
const made = (name) => tls.createCertificate({ commonName: name, issuer: root });
const server = made('127.0.0.1');
const first = made('First');
const second = made('Second');
const stranger = made('Stranger');

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
function thrown(call) {
  try { call(); } catch (error) { return error; }
  return null;
}
// Collects until the control's answer arrives from a dropped function.
async function collectUntil(answer) {
  let settled = false;
  answer.then(() => { settled = true; });
  for (let i = 0; i < 20 && !settled; ++i) {
    gc();
    await nextTask();
  }
  return answer;
}

let page;
const ask = (id = page.id) => controls.askCertificateError(
  id, 'https://127.0.0.1:8443/page', server.certificate, true);
const askIdentity = () => controls.askClientCertificate(page.id, '127.0.0.1:8443');

const checks = {
  async 'an unheard certificate error is denied'() {
    assert.strictEqual(await ask(), '2');
  },
  async 'the event carries the request and the first decision counts'() {
    let seen;
    app.once('certificate-error', (event, ...args) => {
      seen = args;
      event.preventDefault();
      args[4](true);
      args[4](true);
      args[4](false);
    });
    assert.strictEqual(await ask(), '0');
    const [contents, url, error, certificate, decide, mainFrame] = seen;
    assert.strictEqual(contents, page);
    assert.strictEqual(url, 'https://127.0.0.1:8443/page');
    assert.strictEqual(error, 'net::ERR_CERT_AUTHORITY_INVALID');
    assert.strictEqual(certificate.data, server.certificate);
    assert.strictEqual(certificate.issuerName, 'Question Root');
    assert.strictEqual(typeof decide, 'function');
    assert.strictEqual(mainFrame, true);
  },
  async 'false fails the load and no argument decides nothing'() {
    app.once('certificate-error', (event, c, u, e, cert, decide) => {
      event.preventDefault();
      assert.ok(thrown(() => decide()) instanceof TypeError);
      decide(false);
    });
    assert.strictEqual(await ask(), '2');
  },
  async 'a decision function collected undecided denies'() {
    app.once('certificate-error', (event) => event.preventDefault());
    assert.strictEqual(await collectUntil(ask()), 'dropped');
  },
  async 'a contents that is gone comes as null'() {
    let contents;
    app.once('certificate-error', (event, c) => { contents = c; });
    assert.strictEqual(await ask(-5), '2');
    assert.strictEqual(contents, null);
  },
  async 'no identity goes on without a certificate, asking nobody'() {
    let asked = false;
    app.once('select-client-certificate', () => { asked = true; });
    assert.strictEqual(await askIdentity(), 'none');
    assert.strictEqual(asked, false);
    app.removeAllListeners('select-client-certificate');
  },
  async 'an unheard client-certificate request sends none'() {
    assert.ok(tls.addClientIdentity(first.certificate, first.key));
    assert.ok(tls.addClientIdentity(second.certificate, second.key));
    assert.ok(!tls.addClientIdentity(first.certificate, second.key));
    assert.strictEqual(await askIdentity(), 'none');
    assert.strictEqual(tls.privateKeyAcquisitions(), 0);
  },
  async 'the chosen identity goes with its key'() {
    let seen;
    app.once('select-client-certificate', (event, ...args) => {
      seen = args;
      event.preventDefault();
      args[3](args[2][1]);
      args[3](null);
    });
    assert.strictEqual(await askIdentity(), `${second.certificate}+key`);
    const [contents, hostAndPort, certificates, select] = seen;
    assert.strictEqual(contents, page);
    assert.strictEqual(hostAndPort, '127.0.0.1:8443');
    assert.deepStrictEqual(certificates.map((c) => c.data),
      [first.certificate, second.certificate]);
    assert.strictEqual(typeof select, 'function');
  },
  async 'null and two arguments go on without a certificate'() {
    for (const args of [[null], [{ data: first.certificate }, 'extra']]) {
      app.once('select-client-certificate', (event, c, h, l, select) => {
        event.preventDefault();
        select(...args);
      });
      assert.strictEqual(await askIdentity(), 'none', String(args.length));
    }
  },
  async 'a value that is no object throws and decides nothing'() {
    app.once('select-client-certificate', (event, c, h, list, select) => {
      event.preventDefault();
      for (const value of [5, undefined, 'text']) {
        const error = thrown(() => select(value));
        assert.ok(error instanceof Error && !(error instanceof TypeError));
        assert.strictEqual(error.message.length, 35);
      }
      select({});
      select({ data: 'junk' });
      select(list[0]);
    });
    assert.strictEqual(await askIdentity(), `${first.certificate}+key`);
  },
  async 'an unmatched certificate and a collection fail the load'() {
    app.once('select-client-certificate', (event, c, h, l, select) => {
      event.preventDefault();
      select({ data: stranger.certificate });
    });
    assert.strictEqual(await collectUntil(askIdentity()), 'failed');
  },
  async 'a held key keeps the first choice'() {
    tls.holdPrivateKeys(true);
    app.once('select-client-certificate', (event, c, h, list, select) => {
      event.preventDefault();
      select(list[0]);
      select(null);
    });
    const answer = askIdentity();
    let settled = false;
    answer.then(() => { settled = true; });
    for (let i = 0; i < 5; ++i) await nextTask();
    assert.strictEqual(settled, false);
    assert.strictEqual(tls.releasePrivateKeys(), 1);
    tls.holdPrivateKeys(false);
    assert.strictEqual(await answer, `${first.certificate}+key`);
  },
  async 'a forwarded frame request reaches the page object and is refused'() {
    let seen;
    page.once('open-window', (event, ...args) => { seen = args; });
    assert.strictEqual(controls.forwardFrameRequest(page.id,
      'https://a.test/new', 'frame', 3, 'width=5', 'https://a.test/'), false);
    assert.deepStrictEqual(seen,
      ['https://a.test/new', 'frame', 3, 'width=5', 'https://a.test/']);
    assert.strictEqual(controls.forwardFrameRequest(-5, 'https://a.test/', '', 1, '', ''),
      false);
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
  tls.clearClientIdentities();
  if (failed) process.exit(1);
  app.quit();
});
