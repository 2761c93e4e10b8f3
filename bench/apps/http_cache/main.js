// Times, in one run against a server in a separate script-runtime process:
// 200 loads of a 1 MiB resource answered by a persistent session's HTTP
// cache, then the same loads from the server (cache mode "no-store").
// Prints "<name> <milliseconds>" for each.
const childProcess = require('child_process');
const path = require('path');
const { app, net, session } = require('vireo');

const kLoads = 200;
const kBytes = 1024 * 1024;
const now = () => Number(process.hrtime.bigint()) / 1e6;

function startServer() {
  const server = childProcess.spawn(process.execPath,
    [path.join(__dirname, 'server.js')], {
      env: { ...process.env, VIREO_NODE_MODE: '1' },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve({ server,
      url: `http://127.0.0.1:${parseInt(data.toString(), 10)}/resource` }));
    server.once('exit', () => reject(new Error('the server ended')));
  });
}

function load(options) {
  return new Promise((resolve, reject) => {
    let size = 0;
    const loader = net.createUrlLoader(options);
    loader.on('data', (event, chunk, resume) => {
      size += chunk.byteLength;
      resume();
    });
    loader.on('complete', () => (size === kBytes ? resolve()
      : reject(new Error(`short body: ${size}`))));
    loader.on('error', (event, error) => reject(new Error(error)));
  });
}

async function timed(options) {
  const t0 = now();
  for (let i = 0; i < kLoads; ++i) await load(options);
  return now() - t0;
}

app.whenReady().then(async () => {
  const { server, url } = await startServer();
  const ses = session.fromPartition('persist:bench-cache');
  await ses.clearCache();
  await load({ url, session: ses });
  await load({ url, session: ses, cache: 'no-store' });
  const times = {
    'cache-hit': await timed({ url, session: ses }),
    'server-load': await timed({ url, session: ses, cache: 'no-store' }),
  };
  for (const [name, ms] of Object.entries(times)) {
    process.stdout.write(`${name} ${ms.toFixed(3)}\n`);
  }
  server.stdin.end();
  app.quit();
});
