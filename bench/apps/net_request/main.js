// Times, in one run against a server in a separate script-runtime process:
// 2,000 small requests one after another and 32 at a time, and a 100 MiB
// download, first through the net module's URL loader, then through Node's
// http client with keep-alive, and the 2,000 in a row through curl (one
// process, one connection; its start-up, timed with one request, taken
// off). Prints "<name> <milliseconds>" for each.
const childProcess = require('child_process');
const http = require('http');
const path = require('path');
const { app, net } = require('vireo');

const kRequests = 2000;
const kParallel = 32;
const kLargeBytes = 100 * 1024 * 1024;
const now = () => Number(process.hrtime.bigint()) / 1e6;

function startServer() {
  const server = childProcess.spawn(process.execPath,
    [path.join(__dirname, 'server.js')], {
      env: { ...process.env, VIREO_NODE_MODE: '1' },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve({ server,
      base: `http://127.0.0.1:${parseInt(data.toString(), 10)}` }));
    server.once('exit', () => reject(new Error('the server ended')));
  });
}

// One request through the net module; resolves with the body's size.
function netLoad(url) {
  return new Promise((resolve, reject) => {
    let size = 0;
    const loader = net.createUrlLoader({ url });
    loader.on('data', (event, chunk, resume) => {
      size += chunk.byteLength;
      resume();
    });
    loader.on('complete', () => resolve(size));
    loader.on('error', (event, error) => reject(new Error(error)));
  });
}

const agent = new http.Agent({ keepAlive: true, maxSockets: kParallel });
function httpLoad(url) {
  return new Promise((resolve, reject) => {
    http.get(url, { agent }, (res) => {
      let size = 0;
      res.on('data', (chunk) => { size += chunk.length; });
      res.on('end', () => resolve(size));
    }).on('error', reject);
  });
}

// The time curl takes for `count` requests in one run; null without curl.
function curlRun(url, count) {
  const start = now();
  const run = childProcess.spawnSync('curl', ['-s', '-o', '/dev/null',
    `${url}?[1-${count}]`], { stdio: 'ignore' });
  return run.error || run.status !== 0 ? null : now() - start;
}

function curlSerial(url) {
  const once = curlRun(url, 1);
  const all = curlRun(url, kRequests + 1);
  return once === null || all === null ? null : all - once;
}

async function timed(fn) {
  const t0 = now();
  await fn();
  return now() - t0;
}

async function serial(load, url) {
  for (let i = 0; i < kRequests; ++i) await load(url);
}

async function parallel(load, url) {
  let next = 0;
  const worker = async () => {
    while (next < kRequests) {
      next++;
      await load(url);
    }
  };
  await Promise.all(Array.from({ length: kParallel }, worker));
}

async function download(load, url) {
  const size = await load(url);
  if (size !== kLargeBytes) throw new Error(`short download: ${size}`);
}

app.whenReady().then(async () => {
  const { server, base } = await startServer();
  const times = {};
  for (const [prefix, load] of [['net', netLoad], ['http', httpLoad]]) {
    await load(`${base}/small`);
    times[`${prefix}-serial`] = await timed(() => serial(load, `${base}/small`));
    times[`${prefix}-parallel`] =
        await timed(() => parallel(load, `${base}/small`));
    times[`${prefix}-download`] =
        await timed(() => download(load, `${base}/large`));
  }
  const curl = curlSerial(`${base}/small`);
  if (curl === null) {
    process.stderr.write('curl did not run: no curl baseline\n');
  } else {
    times['curl-serial'] = curl;
  }
  for (const [name, ms] of Object.entries(times)) {
    process.stdout.write(`${name} ${ms.toFixed(3)}\n`);
  }
  agent.destroy();
  server.stdin.end();
  app.quit();
});
