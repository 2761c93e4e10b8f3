// File-system handles a page posts to its own shared worker, which uses
// them under the page's grants; a page of another origin handing them to
// its shared worker gets nothing out of them. Two loopback origins serve the same
// page and worker. Prints "FAILED <name>: <why>" for each check that does
// not hold and exits 1.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const testing = process._linkedBinding('dialog_test');
const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The worker answers, on the message's port, what it made of the handles.
const worker = `onconnect = ({ ports: [port] }) => {
  port.onmessage = async (event) => {
    const settle = (promise) => promise.then((v) => v, (e) => e.name);
    const { handle, write, readOnly } = event.data;
    const answer = [handle instanceof FileSystemFileHandle, handle.name,
      await settle(handle.queryPermission({ mode: 'readwrite' })),
      await settle(handle.getFile().then((file) => file.text())),
      typeof showOpenFilePicker];
    if (write) {
      answer.push(await settle((async () => {
        const stream = await handle.createWritable();
        await stream.write(write);
        await stream.close();
        return 'written';
      })()));
    }
    if (readOnly) {
      answer.push(await settle(readOnly.requestPermission({ mode: 'readwrite' })),
        await settle(readOnly.createWritable()));
    }
    event.ports[0].postMessage(answer);
  };
};`;

// A press on the pad runs window.onPress; what a call gives (or its
// error's name) lands in window.outcome. toWorker(message) asks the
// page's worker; a message from the parent goes on to it and back.
const page = `<!doctype html>
<style>#pad { position: fixed; left: 0; top: 0; width: 400px; height: 300px; }</style>
<div id="pad"></div>
<script>
  window.handles = {};
  window.settle = (promise) => {
    window.outcome = null;
    Promise.resolve(promise).then((value) => { window.outcome = { ok: value }; },
      (error) => { window.outcome = { error: error.name }; });
  };
  document.getElementById('pad').addEventListener('click', () => {
    if (window.onPress) window.settle(window.onPress());
  });
  const shared = new SharedWorker('worker.js');
  window.toWorker = (message) => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = ({ data }) => resolve(data);
    shared.port.postMessage(message, [channel.port2]);
  });
  addEventListener('message', ({ data, source }) => {
    if (parent === window) return;  // only a framed page relays
    toWorker(data).then((answer) => source.postMessage(answer, '*'),
      (error) => source.postMessage(error.name, '*'));
  });
  window.viaFrame = (url, message) => new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.onload = () => {
      addEventListener('message', ({ data }) => resolve(data), { once: true });
      frame.contentWindow.postMessage(message, '*');
    };
    frame.src = url;
    document.body.append(frame);
  });
</script>`;

const serve = () => new Promise((resolve) => {
  const server = http.createServer((request, response) => {
    const script = request.url === '/worker.js';
    response.setHeader('content-type', script ? 'text/javascript' : 'text/html');
    response.end(script ? worker : page);
  });
  server.listen(0, '127.0.0.1', () => resolve(server));
});

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'shared-worker-handles-'));
  const notes = path.join(folder, 'notes.txt');
  const other = path.join(folder, 'other.txt');
  fs.writeFileSync(notes, 'first words');
  fs.writeFileSync(other, 'read only');
  const servers = [await serve(), await serve()];
  const [here, elsewhere] = servers.map(
    (server) => `http://127.0.0.1:${server.address().port}/page.html`);
  session.fromPartition('').setPermissionRequestHandler(
    (contents, permission, answer) => answer(permission === 'fileSystem'));

  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(here, {});
  });
  const settled = async () => {
    for (let i = 0; i < 1000; ++i) {
      const value = await contents.mainFrame.runScriptInWindow('window.outcome');
      if (value) return value;
      await sleep(10);
    }
    return { error: 'no outcome' };
  };
  const run = async (code) => {
    await contents.mainFrame.runScriptInWindow(`window.settle(${code}); 0`);
    return settled();
  };
  const press = async (code) => {
    await contents.mainFrame.runScriptInWindow(
      `window.outcome = null; window.onPress = () => (${code}); 0`);
    for (const type of ['mouseDown', 'mouseUp']) {
      contents.sendInputEvent({ type, x: 20, y: 20, button: 'left', clickCount: 1 });
    }
    return settled();
  };

  testing.queueFileDialogAnswer('choose', [notes, other]);
  expect('picked', await press(`showOpenFilePicker({ multiple: true })
    .then(([notes, other]) => { handles.notes = notes; handles.other = other;
      return [notes.name, other.name]; })`), { ok: ['notes.txt', 'other.txt'] });
  expect('write granted', await press(
    "handles.notes.requestPermission({ mode: 'readwrite' })"), { ok: 'granted' });
  expect('the worker uses the page\'s grants', await run(`toWorker({
    handle: handles.notes, write: 'worker words', readOnly: handles.other })`),
  { ok: [true, 'notes.txt', 'granted', 'first words', 'undefined', 'written',
    'SecurityError', 'NotAllowedError'] });
  expect('the write landed', fs.readFileSync(notes, 'utf8'), 'worker words');
  expect('another origin\'s worker', await run(`viaFrame(${JSON.stringify(elsewhere)},
    { handle: handles.notes, write: 'stolen' })`),
  { ok: [true, 'notes.txt', 'NotFoundError', 'NotFoundError', 'undefined',
    'NotFoundError'] });
  expect('nothing written elsewhere', fs.readFileSync(notes, 'utf8'), 'worker words');

  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  for (const server of servers) server.close();
  fs.rmSync(folder, { recursive: true, force: true });
  window.destroy();
  app.exit(failures.length ? 1 : 0);
}
app.whenReady().then(main).catch((error) => {
  console.log(`FAILED ${error.stack}`);
  app.exit(1);
});
