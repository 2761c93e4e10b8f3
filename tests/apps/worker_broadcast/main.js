// BroadcastChannel in dedicated workers, through the real executable: a
// page's and its workers' messages reach every other channel of their name
// whose origin and session are the sender's, in the sender's renderer
// (page, its other workers, the sender's own other channel) and in another
// window's renderer (its page and worker); never another origin's or
// session's, and a data: worker's opaque origin keeps its messages to
// itself. Prints "FAILED <name>: <why>" for each check that does not hold,
// then exits 1.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const workerSource = fs.readFileSync(path.join(__dirname, 'worker.js'), 'utf8');
const page = (label) => `<!doctype html><script>
window.heard = [];
new BroadcastChannel('news').onmessage = (event) => heard.push(['${label}',
  event.data, event.origin, event instanceof MessageEvent]);
const workers = { main: new Worker('/worker.js', { name: '${label}' }) };
if ('${label}' === 'A') {
  workers.second = new Worker('/worker.js', { name: 'A2' });
  workers.opaque = new Worker('data:text/javascript,' +
    encodeURIComponent(${JSON.stringify(workerSource)}), { name: 'opaque' });
}
window.askWorker = (name, data) => new Promise((resolve) => {
  const worker = workers[name];
  worker.addEventListener('message', function once(event) {
    worker.removeEventListener('message', once);
    resolve(event.data);
  });
  worker.postMessage(data);
});
</script>`;

const server = http.createServer((request, response) => {
  const { pathname, search } = new URL(request.url, 'http://host');
  if (pathname === '/worker.js') {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end(workerSource);
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page(search.slice(1)));
});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  const self = `http://127.0.0.1:${port}`;
  const other = `http://localhost:${port}`;
  const open = async (url, webPreferences = {}) => {
    const window = new WebPageWindow({ show: false, webPreferences });
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(url, {});
    });
    return window;
  };
  // A and B share origin and session in two renderers; C is another
  // origin, D another session.
  const windows = {
    A: await open(`${self}/page?A`),
    B: await open(`${self}/page?B`),
    C: await open(`${other}/page?C`),
    D: await open(`${self}/page?D`, { partition: 'elsewhere' }),
  };
  const run = (label, script) =>
    windows[label].webContents.mainFrame.runScriptInWindow(script);
  const ask = (label, worker, data) =>
    run(label, `askWorker(${JSON.stringify(worker)}, ${JSON.stringify(data)})`);
  const workers = [['A', 'main'], ['A', 'second'], ['A', 'opaque'],
    ['B', 'main'], ['C', 'main'], ['D', 'main']];
  // Every worker runs (it answers) before anything is posted.
  for (const [label, worker] of workers) await ask(label, worker, { op: 'heard' });
  const collect = async () => {
    await sleep(300);
    const heard = {};
    for (const label of Object.keys(windows)) {
      heard[label] = await run(label, 'heard.splice(0)');
    }
    for (const [label, worker] of workers) {
      heard[`${label} ${worker}`] = await ask(label, worker, { op: 'heard' });
    }
    return heard;
  };
  const none = { A: [], B: [], C: [], D: [], 'A main': [], 'A second': [],
    'A opaque': [], 'B main': [], 'C main': [], 'D main': [] };

  expect('worker errors', await ask('A', 'main', { op: 'errors' }),
    ['InvalidStateError', 'DataCloneError', 'TypeError', 'news',
      '[object BroadcastChannel]']);

  await run('A', `new BroadcastChannel('news').postMessage({ from: 'page A' })`);
  const fromPage = { from: 'page A' };
  expect('page to workers', await collect(), { ...none,
    A: [['A', fromPage, self, true]],
    B: [['B', fromPage, self, true]],
    'A main': [['A', fromPage, self, true], ['A second', fromPage]],
    'A second': [['A2', fromPage, self, true], ['A2 second', fromPage]],
    'B main': [['B', fromPage, self, true], ['B second', fromPage]],
  });

  const fromWorker = { from: 'worker A', list: [1, 2] };
  await ask('A', 'main', { op: 'post', message: fromWorker });
  expect('worker to all', await collect(), { ...none,
    A: [['A', fromWorker, self, true]],
    B: [['B', fromWorker, self, true]],
    'A main': [['A second', fromWorker]],
    'A second': [['A2', fromWorker, self, true], ['A2 second', fromWorker]],
    'B main': [['B', fromWorker, self, true], ['B second', fromWorker]],
  });

  await ask('A', 'opaque', { op: 'post', message: 'opaque' });
  expect('opaque worker', await collect(), { ...none,
    'A opaque': [['opaque second', 'opaque']],
  });

  await ask('C', 'main', { op: 'post', message: 'other origin' });
  expect('other origin', await collect(), { ...none,
    C: [['C', 'other origin', other, true]],
    'C main': [['C second', 'other origin']],
  });

  await ask('B', 'main', { op: 'post', message: 'from B' });
  expect('other renderer', await collect(), { ...none,
    A: [['A', 'from B', self, true]],
    B: [['B', 'from B', self, true]],
    'A main': [['A', 'from B', self, true], ['A second', 'from B']],
    'A second': [['A2', 'from B', self, true], ['A2 second', 'from B']],
    'B main': [['B second', 'from B']],
  });

  for (const failure of failures) console.log(`FAILED ${failure}`);
  for (const window of Object.values(windows)) window.destroy();
  server.close();
  app.exit(failures.length ? 1 : 0);
}
app.whenReady().then(main).catch((error) => {
  console.log(`FAILED main: ${error && error.stack}`);
  app.exit(1);
});
