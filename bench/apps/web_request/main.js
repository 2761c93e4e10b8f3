// Times, in one run against a server in a separate script-runtime process,
// what web-request listeners cost: a page of 200 external scripts to its
// finished load with no listener, one empty before-request listener and
// all eight; 2,000 net-module requests and a 64 MiB download with one
// empty listener and with none. Prints "<name> <milliseconds>" for each.
const childProcess = require('child_process');
const path = require('path');
const { app, net, session, WebPageWindow } = require('vireo');

const kRequests = 2000;
const kPageRuns = 5;
const now = () => Number(process.hrtime.bigint()) / 1e6;
const setters = ['onBeforeRequest', 'onBeforeSendHeaders', 'onHeadersReceived',
  'onSendHeaders', 'onBeforeRedirect', 'onResponseStarted', 'onErrorOccurred',
  'onCompleted'];
const asking = new Set(setters.slice(0, 3));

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

function listen(webRequest, names) {
  for (const name of setters) {
    if (!names.includes(name)) {
      webRequest[name](null);
    } else if (asking.has(name)) {
      webRequest[name]((details, answer) => answer({}));
    } else {
      webRequest[name](() => {});
    }
  }
}

async function timed(fn) {
  const t0 = now();
  await fn();
  return now() - t0;
}

function loadPage(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

app.on('window-all-closed', () => {});
app.whenReady().then(async () => {
  const { server, base } = await startServer();
  const { webRequest } = session.fromPartition('');
  const times = {};
  const window = new WebPageWindow({ show: false });
  const cases = [['page-none', []], ['page-one', ['onBeforeRequest']],
    ['page-all', setters]];
  for (const [name, names] of cases) {
    listen(webRequest, names);
    await loadPage(window.webContents, `${base}/page?warm`);
    let total = 0;
    for (let i = 0; i < kPageRuns; ++i) {
      total += await timed(() =>
        loadPage(window.webContents, `${base}/page?${name}${i}`));
    }
    times[name] = total / kPageRuns;
  }
  window.destroy();
  for (const [name, names] of [['net-none', []],
    ['net-one', ['onBeforeRequest']]]) {
    listen(webRequest, names);
    await netLoad(`${base}/small`);
    times[`${name}-serial`] = await timed(async () => {
      for (let i = 0; i < kRequests; ++i) await netLoad(`${base}/small`);
    });
    times[`${name}-download`] = await timed(() => netLoad(`${base}/large`));
  }
  listen(webRequest, []);
  for (const [name, ms] of Object.entries(times)) {
    process.stdout.write(`${name} ${ms.toFixed(3)}\n`);
  }
  server.stdin.end();
  app.quit();
});
