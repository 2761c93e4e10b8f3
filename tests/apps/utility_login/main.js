// A utility child that has the main process answer its authentication
// challenges: its requests to loopback servers reach the application's
// login event and go back answered or cancelled. Prints each failed check
// and exits 1 when any failed.
const http = require('http');
const https = require('https');
const path = require('path');
const { app, utilityProcess } = require('vireo');
const certificates = process._linkedBinding('certificate_test');

const failures = [];
const check = (name, ok, detail) => {
  if (!ok) failures.push(detail === undefined ? name : `${name}: ${detail}`);
};
const basic = (user, password) =>
  `Basic ${Buffer.from(`${user}:${password}`).toString('base64')}`;

// Asks for credentials under the realm its path names; lets "user" with
// "secret" in.
const seen = [];
const server = http.createServer((request, response) => {
  seen.push(`${request.url} ${request.headers.authorization ?? '-'}`);
  if (request.headers.authorization === basic('user', 'secret')) {
    response.end('welcome');
    return;
  }
  response.writeHead(401, {
    'WWW-Authenticate': `Basic realm="${request.url.slice(1)}"`,
  });
  response.end('denied');
});
const selfSigned = certificates.createCertificate({
  commonName: 'Nobody Trusts Me', ipAddresses: ['127.0.0.1'] });
const tlsServer = https.createServer(
  { cert: selfSigned.certificate, key: selfSigned.key },
  (request, response) => response.end('secret'));
const listen = (s) => new Promise((resolve) => s.listen(0, '127.0.0.1', resolve));

// How the application's listener answers each realm.
const answers = {
  right: (callback) => callback('user', 'secret'),
  one: (callback) => callback('user'),
  later: () => {},
};
const logins = [];
const held = new Map();
app.on('login', (event, contents, details, authInfo, callback) => {
  logins.push({ contents, details, authInfo });
  const realm = authInfo.realm;
  if (realm === 'ignored') return;
  event.preventDefault();
  held.set(realm, callback);
  (answers[realm] ?? answers.right)(callback);
});

let child;
const waiting = new Map();
const request = (id, url) => new Promise((resolve) => {
  waiting.set(id, resolve);
  child.postMessage({ id, url });
});
const until = (condition) => new Promise((resolve) => {
  const poll = () => (condition() ? resolve() : setTimeout(poll, 10));
  poll();
});

app.whenReady().then(async () => {
  await listen(server);
  await listen(tlsServer);
  const base = `http://127.0.0.1:${server.address().port}`;
  child = utilityProcess.fork(path.join(__dirname, 'child.js'), [],
    { answerAuthenticationChallengesInMain: true });
  await new Promise((resolve) => child.once('message', resolve));
  child.on('message', ({ data }) => {
    const resolve = waiting.get(data.id);
    waiting.delete(data.id);
    resolve?.(data);
  });

  const answered = await request('right', `${base}/right`);
  check('answered', answered.status === 200 && answered.body === 'welcome',
    JSON.stringify(answered));
  const first = logins[0];
  check('event', first && first.contents === null &&
    JSON.stringify(Object.keys(first.details)) === JSON.stringify(['url',
      'pid', 'isMainFrame', 'isRequestForNavigation', 'firstAuthAttempt',
      'responseHeaders']) &&
    first.details.url === `${base}/right` &&
    first.details.pid === child.pid && first.details.firstAuthAttempt &&
    first.details.responseHeaders['www-authenticate'][0] ===
      'Basic realm="right"', JSON.stringify(first));
  check('auth-info', first && JSON.stringify(first.authInfo) ===
    JSON.stringify({ isProxy: false, scheme: 'basic', host: '127.0.0.1',
      port: server.address().port, realm: 'right' }),
  JSON.stringify(first?.authInfo));
  check('server-saw', seen.join('|') ===
    `/right -|/right ${basic('user', 'secret')}`, seen.join('|'));

  // Answers that carry no credentials give the child the 401.
  for (const realm of ['one', 'ignored']) {
    const outcome = await request(realm, `${base}/${realm}`);
    check(`no-credentials ${realm}`, outcome.status === 401 &&
      outcome.body === 'denied', JSON.stringify(outcome));
  }

  // Two challenges at once are two events, answered in either order.
  logins.length = 0;
  answers.a = answers.later;
  answers.b = answers.later;
  const both = [request('a', `${base}/a`), request('b', `${base}/b`)];
  await until(() => held.has('a') && held.has('b') && logins.length === 2);
  held.get('b')('user', 'secret');
  held.get('a')('user', 'secret');
  const [a, b] = await Promise.all(both);
  check('two-events', logins.length === 2 && a.status === 200 &&
    b.status === 200, JSON.stringify([a, b, logins.length]));

  // A request cancelled while the application decides: the late answer
  // sends nothing.
  const before = seen.length;
  child.postMessage({ id: 'later', url: `${base}/later` });
  await until(() => held.has('later'));
  await new Promise((resolve) => {
    waiting.set('later', resolve);
    child.postMessage({ cancel: 'later' });
  });
  await new Promise((resolve) => setTimeout(resolve, 100));
  held.get('later')('user', 'secret');
  await new Promise((resolve) => setTimeout(resolve, 200));
  check('late-answer', seen.length === before + 1, seen.slice(before).join('|'));

  // A certificate error is never overridden on this road.
  const loginsBefore = logins.length;
  const tls = await request('tls',
    `https://127.0.0.1:${tlsServer.address().port}/`);
  check('bad-certificate', tls.error === 'net::ERR_CERT_AUTHORITY_INVALID' &&
    logins.length === loginsBefore, JSON.stringify(tls));

  child.kill();
  server.close();
  tlsServer.close();
  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
