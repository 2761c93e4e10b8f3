// The TLS material controls against Node's own TLS: certificates signed by
// a test root verify for their names and addresses, expired and self-signed
// ones fail as they should, and a client identity reaches a server that
// asks for one. Prints each failed check and exits 1 when any failed.
const https = require('https');
const { app } = require('vireo');
const controls = process._linkedBinding('certificate_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };

const root = controls.createCertificate({ commonName: 'Test Root', authority: true });
const signed = (options) => controls.createCertificate(
  { ...options, issuer: root });
const day = 24 * 3600 * 1000;
const server = signed({ ipAddresses: ['127.0.0.1'], dnsNames: ['a.test'] });
const client = signed({ commonName: 'Client One', organizations: ['Vireo'] });

const thrown = (fn) => { try { fn(); } catch (e) { return e.message; } return null; };
check('bad ip throws',
  /^createCertificate: bad IP/.test(thrown(() => controls.createCertificate({ ipAddresses: ['1.2'] }))));
check('rsa key', controls.createKey('rsa').startsWith('-----BEGIN PRIVATE KEY-----'));
check('roots start empty', controls.trustedRoots().length === 0);
check('root added once', controls.addTrustedRoot(root.certificate) === 1 &&
  controls.addTrustedRoot(root.certificate) === 0);
check('roots listed', controls.trustedRoots()[0] === root.certificate);
controls.clearTrustedRoots();
check('roots cleared', controls.trustedRoots().length === 0);

// One request to a server with `serverCert`; resolves the error code or the
// body, which is the subject the server saw of the client's certificate.
function fetch(serverCert, requestOptions) {
  return new Promise((resolve) => {
    const listener = https.createServer({
      cert: serverCert.certificate, key: serverCert.key, requestCert: true,
      rejectUnauthorized: false,
    }, (req, res) => {
      const peer = req.socket.getPeerCertificate();
      res.end(peer && peer.subject ? peer.subject.CN : 'none');
    });
    listener.listen(0, '127.0.0.1', () => {
      const request = https.get({
        host: '127.0.0.1', port: listener.address().port, path: '/',
        ca: root.certificate, ...requestOptions,
      }, (res) => {
        let body = '';
        res.on('data', (chunk) => { body += chunk; });
        res.on('end', () => { listener.close(); resolve(body); });
      });
      request.on('error', (e) => { listener.close(); resolve(e.code); });
    });
  });
}

app.whenReady().then(async () => {
  const cases = [
    ['by IP', server, {}, 'none'],
    ['by name', server, { servername: 'a.test' }, 'none'],
    ['wrong name', server, { servername: 'b.test' }, 'ERR_TLS_CERT_ALTNAME_INVALID'],
    ['expired', signed({ ipAddresses: ['127.0.0.1'], notBefore: Date.now() - 10 * day,
      notAfter: new Date(Date.now() - day) }), {}, 'CERT_HAS_EXPIRED'],
    ['self-signed', controls.createCertificate({ ipAddresses: ['127.0.0.1'] }), {},
      'DEPTH_ZERO_SELF_SIGNED_CERT'],
    ['client identity', server, { cert: client.certificate, key: client.key }, 'Client One'],
  ];
  for (const [name, cert, options, expected] of cases) {
    const got = await fetch(cert, options);
    check(`${name}: ${got}`, got === expected);
  }
  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
