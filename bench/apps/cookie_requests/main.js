// Times, in one run against a server in a separate script-runtime process:
// 2,000 net-module requests, one at a time and 32 at a time, sending the
// session's 20 cookies and storing the one each answer sets; then the same
// without cookies; then the same loads from Node's http client with a
// tough-cookie jar (and without), in another script-runtime process.
// Prints "<name> <milliseconds>" for each.
const childProcess = require('child_process');
const path = require('path');
const { app, net, session } = require('vireo');

const kRequests = 2000;
const now = () => Number(process.hrtime.bigint()) / 1e6;
const nodeEnv = { ...process.env, VIREO_NODE_MODE: '1' };
const toughCookie = path.join(__dirname, '..', '..', '..', 'tests', 'support',
  'node_packages', 'node_modules', 'tough-cookie');

function startServer() {
  const server = childProcess.spawn(process.execPath,
    [path.join(__dirname, 'server.js')],
    { env: nodeEnv, stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve({ server,
      origin: `http://127.0.0.1:${parseInt(data.toString(), 10)}` }));
    server.once('exit', () => reject(new Error('the server ended')));
  });
}

function load(options) {
  return new Promise((resolve, reject) => {
    const loader = net.createUrlLoader(options);
    loader.on('data', (event, chunk, resume) => resume());
    loader.on('complete', resolve);
    loader.on('error', (event, error) => reject(new Error(error)));
  });
}

async function timed(options, parallel) {
  const t0 = now();
  let next = 0;
  await Promise.all(Array.from({ length: parallel }, async () => {
    while (next++ < kRequests) await load(options);
  }));
  return now() - t0;
}

app.whenReady().then(async () => {
  const { server, origin } = await startServer();
  const ses = session.fromPartition('bench-cookies');
  const withCookies = { url: `${origin}/cookies`, session: ses,
    useSessionCookies: true };
  const plain = { url: `${origin}/plain`, session: ses };
  await load({ url: `${origin}/prime`, session: ses, useSessionCookies: true });
  const stored = await ses.cookies.get({});
  if (stored.length !== 20) throw new Error(`${stored.length} cookies stored`);
  await load(plain);
  // Both kinds warmed first: else the first one timed pays for compiling.
  for (let i = 0; i < 200; ++i) {
    await load(withCookies);
    await load(plain);
  }
  const times = {
    'net-cookies-serial': await timed(withCookies, 1),
    'net-cookies-32': await timed(withCookies, 32),
    'net-plain-serial': await timed(plain, 1),
    'net-plain-32': await timed(plain, 32),
  };
  const sent = await ses.cookies.get({ name: 'hit' });
  // Answers stored out of order may leave an earlier value; one is kept.
  if (sent.length !== 1 || !(Number(sent[0].value) > kRequests)) {
    throw new Error(`the last answer's cookie: ${JSON.stringify(sent)}`);
  }
  for (const [name, ms] of Object.entries(times)) {
    process.stdout.write(`${name} ${ms.toFixed(3)}\n`);
  }
  process.stdout.write(childProcess.execFileSync(process.execPath,
    [path.join(__dirname, 'baseline.js'), origin, toughCookie],
    { env: nodeEnv }));
  server.stdin.end();
  app.quit();
});
