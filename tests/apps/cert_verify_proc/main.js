// The session's certificate verification procedure against https servers
// this test starts on 127.0.0.1: what each verification hands the
// procedure (the network service's own verdict and the chain it built),
// how its answer decides page loads and net-module loads, and what the
// setter takes. Prints each failed check and exits 1 when any failed,
// "ok" otherwise.
require('v8').setFlagsFromString('--expose-gc');
const gc = require('vm').runInNewContext('gc');
const https = require('https');
const { app, net, session, WebPageWindow } = require('vireo');
const tls = process._linkedBinding('certificate_test');

const failures = [];
const expect = (name, actual, expected) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    failures.push(`${name}: ${JSON.stringify(actual)}`);
  }
};
const finish = () => {
  for (const failure of failures) console.error(`failed: ${failure}`);
  if (!failures.length) console.log('ok');
  process.exit(failures.length ? 1 : 0);
};
setTimeout(() => {
  failures.push('timed out');
  finish();
}, 40000).unref();
app.on('window-all-closed', () => {});

const root = tls.createCertificate({ commonName: 'Proc Root', authority: true });
const intermediate = tls.createCertificate({
  commonName: 'Proc Intermediate', authority: true, issuer: root });
const kDay = 24 * 3600 * 1000;
const kCertificates = {
  selfSigned: tls.createCertificate({ commonName: 'Self',
    ipAddresses: ['127.0.0.1'] }),
  chain: tls.createCertificate({ commonName: 'Leaf',
    ipAddresses: ['127.0.0.1'], issuer: intermediate }),
  otherName: tls.createCertificate({ commonName: 'Other',
    dnsNames: ['other.test'], issuer: root }),
  expired: tls.createCertificate({ commonName: 'Expired',
    ipAddresses: ['127.0.0.1'], issuer: root,
    notBefore: Date.now() - 30 * kDay, notAfter: Date.now() - kDay }),
};

// A server per certificate; `requests` counts what reached it.
function serve(cert, chain) {
  const counted = { requests: 0 };
  const server = https.createServer({
    cert: chain ? cert.certificate + intermediate.certificate : cert.certificate,
    key: cert.key,
  }, (request, response) => {
    counted.requests++;
    response.setHeader('content-type', 'text/html');
    response.end('body');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    counted.url = `https://127.0.0.1:${server.address().port}/`;
    counted.server = server;
    resolve(counted);
  }));
}

function body(url, partition) {
  return new Promise((resolve) => {
    const chunks = [];
    const loader = net.createUrlLoader({ url,
      ...(partition ? { session: session.fromPartition(partition) } : {}) });
    loader.on('data', (event, chunk, resume) => {
      chunks.push(Buffer.from(chunk));
      resume();
    });
    loader.on('complete', () => resolve(Buffer.concat(chunks).toString()));
    loader.on('error', (event, error) => resolve(`error ${error}`));
  });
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

const typeErrorOf = (code) => {
  try {
    code();
    return 'nothing';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};
const tick = () => new Promise((resolve) => setTimeout(resolve, 20));

app.whenReady().then(async () => {
  tls.addTrustedRoot(root.certificate);
  const servers = {};
  for (const [name, cert] of Object.entries(kCertificates)) {
    servers[name] = await serve(cert, name === 'chain');
  }
  const ses = session.fromPartition('');

  expect('null with nothing set', typeErrorOf(() =>
    ses.setCertificateVerifyProc(null)), 'nothing');
  for (const value of [undefined, 5, {}]) {
    expect(`setter ${JSON.stringify(value)}`, typeErrorOf(() =>
      ses.setCertificateVerifyProc(value)),
    'TypeError: Must pass null or function');
  }

  // The request: the network service's verdict, the certificate and the
  // chain it built.
  let answerWith = (request, answer) => answer(request.errorCode);
  const requests = [];
  ses.setCertificateVerifyProc((request, answer) => {
    requests.push(request);
    answerWith(request, answer);
  });
  const kVerdicts = [['selfSigned', -202, 'net::ERR_CERT_AUTHORITY_INVALID'],
    ['chain', 0, 'net::OK'], ['otherName', -200,
      'net::ERR_CERT_COMMON_NAME_INVALID'],
    ['expired', -201, 'net::ERR_CERT_DATE_INVALID']];
  for (const [name, code, text] of kVerdicts) {
    requests.length = 0;
    await body(servers[name].url);
    expect(`${name} asked once`, requests.length, 1);
    const [request] = requests;
    if (!request) continue;
    expect(`${name} verdict`, [request.hostname, request.errorCode,
      request.verificationResult, request.isIssuedByKnownRoot],
    ['127.0.0.1', code, text, false]);
    expect(`${name} certificate`, request.certificate.data,
      kCertificates[name].certificate);
  }
  {
    requests.length = 0;
    await body(servers.chain.url);
    const chain = requests[0] && requests[0].validatedCertificate;
    expect('built chain', [chain && chain.subjectName,
      chain && chain.issuerCert && chain.issuerCert.subjectName],
    ['Leaf', 'Proc Intermediate']);
  }

  // The answer decides: 0 lets a self-signed server through; a network
  // error fails a good chain before any request reaches the server.
  answerWith = (request, answer) => answer(0);
  expect('0 loads the body', await body(servers.selfSigned.url), 'body');
  const window = new WebPageWindow({ show: false });
  expect('0 loads the page', await load(window.webContents,
    servers.selfSigned.url), 0);
  answerWith = (request, answer) => answer(-2);
  const before = servers.chain.requests;
  expect('-2 fails the body', await body(servers.chain.url),
    'error net::ERR_FAILED');
  expect('-2 fails the page', await load(window.webContents,
    servers.chain.url), -2);
  expect('-2 sends no request', servers.chain.requests, before);

  // A certificate error the procedure answers reaches the question.
  const questions = [];
  app.on('certificate-error', (event, contents, url, error) => {
    questions.push(error);
  });
  answerWith = (request, answer) => answer(-202);
  expect('-202 fails the page', await load(window.webContents,
    servers.chain.url), -202);
  expect('-202 asks the question', questions, ['net::ERR_CERT_AUTHORITY_INVALID']);

  // Only the first answer counts; one that does not convert throws and
  // leaves the verification open.
  let thrown = null;
  answerWith = (request, answer) => {
    thrown = typeErrorOf(() => answer('x')).split(':')[0];
    answer(0);
    answer(-2);
  };
  expect('0 then -2', await body(servers.selfSigned.url), 'body');
  expect('"x" throws', thrown, 'TypeError');

  // A procedure that throws and never answers: its collected answer gives
  // the default.
  answerWith = () => { throw new Error('no answer'); };
  const waiting = body(servers.selfSigned.url);
  let settled = null;
  waiting.then((value) => { settled = value; });
  for (let i = 0; i < 100 && settled === null; ++i) {
    gc();
    await tick();
  }
  expect('collected gives the default', settled,
    'error net::ERR_CERT_AUTHORITY_INVALID');

  // A second procedure judges the next connection; another partition's
  // loads never reach this session's procedure.
  const second = [];
  ses.setCertificateVerifyProc((request, answer) => {
    second.push(request.hostname);
    answer(0);
  });
  requests.length = 0;
  expect('second procedure', await body(servers.selfSigned.url), 'body');
  expect('second asked, first not', [second.length, requests.length], [1, 0]);
  second.length = 0;
  expect('other partition', await body(servers.selfSigned.url, 'persist:a'),
    'error net::ERR_CERT_AUTHORITY_INVALID');
  expect('other partition not judged here', second.length, 0);

  // A page's wss handshake is judged too.
  let upgrades = 0;
  servers.selfSigned.server.on('upgrade', (request, socket) => {
    upgrades++;
    const accept = require('crypto').createHash('sha1')
      .update(request.headers['sec-websocket-key'] +
        '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
    socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n' +
      `Connection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
  });
  const socketUrl = servers.selfSigned.url.replace('https:', 'wss:');
  const open = () => window.webContents.mainFrame.runScriptInWindow(`
    new Promise((resolve) => {
      const socket = new WebSocket('${socketUrl}');
      socket.onopen = () => { resolve('open'); socket.close(); };
      socket.onerror = () => resolve('error');
    })`);
  expect('page again', await load(window.webContents,
    servers.selfSigned.url), 0);
  second.length = 0;
  expect('wss judged', [await open(), second], ['open', ['127.0.0.1']]);
  ses.setCertificateVerifyProc((request, answer) => answer(-202));
  expect('wss refused', [await open(), upgrades], ['error', 1]);

  // Removed: the network service's verdict again.
  ses.setCertificateVerifyProc(null);
  expect('removed', await body(servers.selfSigned.url),
    'error net::ERR_CERT_AUTHORITY_INVALID');

  for (const counted of Object.values(servers)) counted.server.close();
  finish();
});
