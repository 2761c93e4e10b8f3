// 200 https requests one after another, each on a new connection without
// TLS resumption, against a server in this process: through the net
// module without a certificate procedure, with one answering the network
// service's own verdict, and through Node's https client checking the
// server's identity in script. Prints "<name> <milliseconds>" per run.
const crypto = require('crypto');
const https = require('https');
const { app, net, session } = require('vireo');
const tls = process._linkedBinding('certificate_test');

const kRequests = 200;
const root = tls.createCertificate({ commonName: 'Bench Root', authority: true });
const leaf = tls.createCertificate({ commonName: 'Bench',
  ipAddresses: ['127.0.0.1'], issuer: root });

const server = https.createServer({
  cert: leaf.certificate, key: leaf.key,
  secureOptions: crypto.constants.SSL_OP_NO_TICKET,
}, (request, response) => {
  response.setHeader('connection', 'close');
  response.end('ok');
});
// A session cache that keeps nothing: every handshake is a full one.
server.on('newSession', (id, data, done) => done());
server.on('resumeSession', (id, done) => done(null, null));

const viaNet = (url) => new Promise((resolve, reject) => {
  const loader = net.createUrlLoader({ url });
  loader.on('data', (event, chunk, resume) => resume());
  loader.on('complete', resolve);
  loader.on('error', (event, error) => reject(new Error(error)));
});
const viaNode = (url) => new Promise((resolve, reject) => {
  https.get(url, { ca: root.certificate, agent: false,
    checkServerIdentity: (host, cert) =>
      (cert.subject.CN === 'Bench' ? undefined : new Error('wrong server')),
  }, (response) => {
    response.resume();
    response.on('end', resolve);
  }).on('error', reject);
});

async function time(name, fetch, url) {
  await fetch(url);  // Warm-up.
  const start = process.hrtime.bigint();
  for (let i = 0; i < kRequests; ++i) await fetch(url);
  console.log(`${name} ${Number(process.hrtime.bigint() - start) / 1e6}`);
}

app.whenReady().then(async () => {
  tls.addTrustedRoot(root.certificate);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `https://127.0.0.1:${server.address().port}/`;
  try {
    await time('net-none', viaNet, url);
    session.fromPartition('').setCertificateVerifyProc(
      (request, answer) => answer(request.errorCode));
    await time('net-proc', viaNet, url);
    session.fromPartition('').setCertificateVerifyProc(null);
    await time('node-https', viaNode, url);
  } catch (error) {
    console.error(error.message);
    process.exit(1);
  }
  server.close();
  process.exit(0);
});
