// Times, in one run against a server in a separate script-runtime process,
// a 100 MiB download into a file: through the session's download manager,
// then through Node's http client piping into a file stream. Prints
// "<name> <milliseconds>" for each.
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session } = require('vireo');

const kLargeBytes = 100 * 1024 * 1024;
const now = () => Number(process.hrtime.bigint()) / 1e6;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-download-bench-'));

function startServer() {
  const server = childProcess.spawn(process.execPath,
    [path.join(__dirname, '..', 'net_request', 'server.js')], {
      env: { ...process.env, VIREO_NODE_MODE: '1' },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve({ server,
      base: `http://127.0.0.1:${parseInt(data.toString(), 10)}` }));
    server.once('exit', () => reject(new Error('the server ended')));
  });
}

function managerDownload(downloads, url, file) {
  return new Promise((resolve, reject) => {
    downloads.once('will-download', (event, item) => {
      item.setSavePath(file);
      item.on('done', (event, state) => {
        if (state === 'completed') resolve();
        else reject(new Error(state));
      });
    });
    downloads.downloadURL(url);
  });
}

function httpDownload(url, file) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      const out = fs.createWriteStream(file);
      res.pipe(out);
      out.on('finish', resolve);
      out.on('error', reject);
    }).on('error', reject);
  });
}

async function timed(name, file, fn) {
  const t0 = now();
  await fn();
  const ms = now() - t0;
  const size = fs.statSync(file).size;
  if (size !== kLargeBytes) throw new Error(`short download: ${size}`);
  fs.unlinkSync(file);
  console.log(`${name} ${ms.toFixed(3)}`);
}

app.whenReady().then(async () => {
  const { server, base } = await startServer();
  const downloads = session.fromPartition('');
  try {
    const url = `${base}/large`;
    await timed('manager-download', path.join(folder, 'a.bin'),
      () => managerDownload(downloads, url, path.join(folder, 'a.bin')));
    await timed('http-download', path.join(folder, 'b.bin'),
      () => httpDownload(url, path.join(folder, 'b.bin')));
  } catch (error) {
    console.error(error);
    process.exitCode = 1;
  }
  server.stdin.end();
  fs.rmSync(folder, { recursive: true, force: true });
  app.quit();
});
