// Times a 64 MiB fetch read through its body's stream: in a page (the
// renderer gets the body piece by piece from the browser), and in plain
// Node's fetch against the same server in the same run. Prints
// "<name> <milliseconds>" for each.
const childProcess = require('child_process');
const path = require('path');
const { app, WebPageWindow } = require('vireo');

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

const kPageRead = `(async () => {
  const t0 = performance.now();
  const response = await fetch('/large');
  const reader = response.body.getReader();
  let size = 0;
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    size += value.length;
  }
  return [size, performance.now() - t0];
})()`;

app.on('window-all-closed', () => {});
app.whenReady().then(async () => {
  const { server, base } = await startServer();
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${base}/page.html`, {});
  });
  const frame = window.webContents.mainFrame;
  // One warm-up read, then the timed one.
  await frame.runScriptInWindow(kPageRead);
  const [size, ms] = await frame.runScriptInWindow(kPageRead);
  if (size !== 64 * 1024 * 1024) throw new Error(`short body: ${size}`);
  process.stdout.write(`page-fetch ${ms.toFixed(3)}\n`);
  window.destroy();
  const node = process.env.VIREO_BENCH_PLAIN_NODE || 'node';
  const nodeEnv = { ...process.env };
  delete nodeEnv.VIREO_NODE_MODE;
  if (process.env.VIREO_BENCH_PLAIN_NODE_LIBS) {
    nodeEnv.LD_LIBRARY_PATH = process.env.VIREO_BENCH_PLAIN_NODE_LIBS;
  }
  const run = () => childProcess.execFileSync(node,
    [path.join(__dirname, 'client.js'), `${base}/large`],
    { env: nodeEnv }).toString();
  run();
  process.stdout.write(run());
  server.stdin.end();
  app.quit();
});
