// An identity the user installed in the user-data folder (the test writes
// it there before start-up) is offered to the client-certificate event and
// reaches a loopback server that asks for one. Each failed check prints
// "failed: <name>: <why>"; the app then exits 1.
const assert = require('assert');
const https = require('https');
const { app, webContents } = require('vireo');
const tls = process._linkedBinding('certificate_test');

const installed = process.env.VIREO_INSTALLED_CERTIFICATE;
const root = tls.createCertificate({ commonName: 'Server Root', authority: true });

function asking() {
  const seen = [];
  const cert = tls.createCertificate({ ipAddresses: ['127.0.0.1'], issuer: root });
  const server = https.createServer({
    cert: cert.certificate, key: cert.key, requestCert: true, rejectUnauthorized: false,
  }, (req, res) => {
    const peer = req.socket.getPeerCertificate();
    seen.push(peer && peer.subject ? peer.subject.CN : 'none');
    res.end('<title>served</title>');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({ server, seen, url: `https://127.0.0.1:${server.address().port}/` });
  }));
}

function load(contents, url) {
  return new Promise((resolve) => {
    let error = 0;
    const onFail = (event, code) => { error = code; };
    contents.on('did-fail-load', onFail);
    contents.once('did-stop-loading', () => {
      contents.removeListener('did-fail-load', onFail);
      resolve(error);
    });
    contents.loadPage(url, {});
  });
}

app.whenReady().then(async () => {
  let failed = false;
  const { server, seen, url } = await asking();
  try {
    assert.strictEqual(tls.addTrustedRoot(root.certificate), 1);
    const page = new webContents.WebContents({});
    const offered = [];
    app.on('select-client-certificate', (event, contents, hostAndPort, list, select) => {
      offered.push(list.map((c) => c.data));
      event.preventDefault();
      select(list[0]);
    });
    assert.strictEqual(await load(page, url), 0);
    assert.strictEqual(offered.length, 1);
    assert.strictEqual(offered[0].length, 1);
    assert.strictEqual(offered[0][0], installed);
    assert.deepStrictEqual(seen, ['Installed Identity']);
  } catch (error) {
    failed = true;
    console.error(`failed: installed identity: ${error.message}`);
  }
  server.close();
  if (failed) process.exit(1);
  app.quit();
});
