// BroadcastChannel between pages and a service worker of their origin:
// the worker hears a page's message and its answer reaches every window
// of the origin in any renderer, but no other origin's. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const http = require('http');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const page = `<!doctype html><script>
  window.heard = [];
  window.channel = new BroadcastChannel('news');
  channel.onmessage = ({ data }) => heard.push(data);
</script><p>news</p>`;
const worker = `const channel = new BroadcastChannel('news');
channel.onmessage = ({ data }) => channel.postMessage('worker heard ' + data);`;
const server = http.createServer((request, response) => {
  const script = request.url === '/sw.js';
  response.writeHead(200, { 'Content-Type': script ? 'text/javascript' : 'text/html' });
  response.end(script ? worker : page);
});

const open = async (url) => {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return window;
};
const run = (window, script) => window.webContents.mainFrame
  .runScriptInWindow(`(async () => { ${script} })()`).catch((e) => `threw ${e.message}`);
const settle = () => new Promise((resolve) => setTimeout(resolve, 300));

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  try {
    const a = await open(`http://127.0.0.1:${port}/`);
    const b = await open(`http://127.0.0.1:${port}/`);
    const other = await open(`http://localhost:${port}/`);
    expect('registered', await run(a, `await navigator.serviceWorker.register('/sw.js');
      return Boolean((await navigator.serviceWorker.ready).active)`), true);
    await run(a, "channel.postMessage('hi'); return 1");
    await settle();
    expect('the posting window', await run(a, 'return heard'), ['worker heard hi']);
    expect('another window', await run(b, 'return heard'), ['hi', 'worker heard hi']);
    expect('another origin', await run(other, 'return heard'), []);
    for (const window of [a, b, other]) window.destroy();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
