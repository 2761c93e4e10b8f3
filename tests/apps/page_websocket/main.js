// A page's own WebSocket against the loopback server of the WebSocket
// checks: text and binary echo, the buffered amount, close codes from
// either side, subprotocols, failed handshakes, a refused connection, a
// close while connecting and the errors the constructor and methods
// throw; then the same class in a page that has Node.js. Prints each
// failed check and exits 1 when any failed.
const http = require('http');
const { app, WebPageWindow } = require('vireo');
const { startServer } = require('../websocket/server');

app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    failures.push(`${name}: ${JSON.stringify(actual)}`);
  }
};

// The page's helper: opens a socket, runs `steps` (sends and a close,
// each when the message count reaches its number) and tells what the
// page saw until the close event.
const kPage = `<!doctype html><title>sockets</title>
<script>
window.talk = (url, { protocols, sends = [], closeAt = -1, code, reason,
  closeNow = false } = {}) => new Promise((resolve) => {
  const log = [];
  const ws = protocols === undefined ? new WebSocket(url)
    : new WebSocket(url, protocols);
  log.push(\`made \${ws.readyState} \${ws.binaryType} \${ws.url}\`);
  ws.binaryType = 'arraybuffer';
  let messages = 0;
  const act = () => {
    for (const data of sends.filter((send) => send.at === messages)) {
      ws.send(data.bytes ? new Uint8Array(data.bytes) : data.text);
      log.push(\`buffered \${ws.bufferedAmount}\`);
    }
    if (closeAt === messages) {
      ws.close(code, reason);
      log.push(\`closing \${ws.readyState}\`);
    }
  };
  ws.onopen = () => {
    log.push(\`open \${ws.readyState} [\${ws.protocol}] [\${ws.extensions}]\`);
    act();
  };
  ws.onmessage = (event) => {
    messages++;
    log.push(typeof event.data === 'string' ? \`text \${event.data}\`
      : \`binary \${[...new Uint8Array(event.data)]}\`);
    log.push(\`from \${event.origin} \${event instanceof MessageEvent}\`);
    act();
  };
  ws.onerror = (event) => log.push(\`error \${ws.readyState}\`);
  ws.onclose = (event) => {
    log.push(\`close \${event.code} [\${event.reason}] \${event.wasClean} \` +
      \`\${ws.readyState} \${event instanceof CloseEvent}\`);
    setTimeout(() => resolve(log), 0);
  };
  if (closeNow) {
    ws.close();
    log.push(\`closing \${ws.readyState}\`);
  }
});
window.thrown = (code) => {
  try {
    code();
    return 'nothing';
  } catch (error) {
    return error.name;
  }
};
</script>`;

const pages = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(kPage);
});

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

app.whenReady().then(async () => {
  const { server, requests } = await startServer();
  const port = server.address().port;
  const base = `ws://127.0.0.1:${port}`;
  await new Promise((resolve) => pages.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${pages.address().port}`;
  const closed = http.createServer();
  await new Promise((resolve) => closed.listen(0, '127.0.0.1', resolve));
  const refused = `ws://127.0.0.1:${closed.address().port}/`;
  await new Promise((resolve) => closed.close(resolve));

  const window = new WebPageWindow({ show: false });
  await load(window.webContents, `${origin}/page.html`);
  const frame = window.webContents.mainFrame;
  const talk = (url, options) =>
    frame.runScriptInWindow(`talk(${JSON.stringify(url)},
      ${JSON.stringify(options || {})})`);

  // Echoes, then the page's close with its code and reason; what the
  // page sends before its close all goes out first.
  expect('echo', await talk(`http://127.0.0.1:${port}/echo`, {
    sends: [{ at: 0, text: 'hello' }, { at: 0, bytes: [0, 1, 2, 255] },
      { at: 2, text: 'last words' }],
    closeAt: 2, code: 4000, reason: 'done' }), [
    `made 0 blob ${base}/echo`, 'open 1 [] []', 'buffered 5', 'buffered 9',
    'text hello', `from ${base} true`, 'binary 0,1,2,255',
    `from ${base} true`, 'buffered 10', 'closing 2',
    'close 4000 [done] true 3 true']);
  const sent = requests[requests.length - 1].headers;
  expect('handshake-headers', [sent.origin, sent['sec-websocket-protocol']],
    [origin, undefined]);
  // Without a code the close frame has no status.
  expect('close-without-code', (await talk(`${base}/echo`,
    { closeAt: 0 })).slice(-1), ['close 1005 [] true 3 true']);
  expect('server-close', (await talk(`${base}/close`)).slice(1),
    ['open 1 [] []', 'close 4001 [bye] true 3 true']);
  expect('protocol', (await talk(`${base}/protocol`, {
    protocols: ['chat', 'superchat'], sends: [{ at: 0, text: 'hi' }],
    closeAt: 1, code: 1000 })).slice(1), [
    'open 1 [chat] []', 'buffered 2', 'text hi', `from ${base} true`,
    'closing 2', 'close 1000 [] true 3 true']);
  expect('protocol-offered',
    requests[requests.length - 1].headers['sec-websocket-protocol'],
    'chat, superchat');
  // Failures: an error event, then an abnormal close.
  const kFailed = ['error 3', 'close 1006 [] false 3 true'];
  expect('unoffered-protocol', (await talk(`${base}/bad-protocol`,
    { protocols: 'chat' })).slice(1), kFailed);
  expect('protocol-not-chosen', (await talk(`${base}/echo`,
    { protocols: ['chat'] })).slice(1), kFailed);
  expect('unauthorized', (await talk(`${base}/auth`)).slice(1), kFailed);
  expect('wrong-accept', (await talk(`${base}/wrong`)).slice(1), kFailed);
  expect('refused', (await talk(refused)).slice(1), kFailed);
  expect('close-while-connecting', (await talk(`${base}/echo`,
    { closeNow: true })).slice(1), ['closing 2', ...kFailed]);
  expect('bad-text-from-server', (await talk(`${base}/echo`,
    { sends: [{ at: 0, text: 'bad-text' }] })).slice(1),
  ['open 1 [] []', 'buffered 8', ...kFailed]);

  // Blobs: sent in order with what follows them (a close waits for
  // them), and binary messages as Blobs for binaryType 'blob'.
  expect('blobs', await frame.runScriptInWindow(`new Promise((resolve) => {
    const ws = new WebSocket('${base}/echo');
    const seen = [];
    ws.onopen = () => {
      ws.send(new Blob(['blob ', new Uint8Array([1, 2])]));
      ws.send('after');
      ws.send(new Blob([]));
      seen.push('buffered ' + ws.bufferedAmount);
    };
    ws.onmessage = (event) => {
      const at = seen.length;
      seen.push(null);
      Promise.resolve(event.data instanceof Blob
        ? event.data.arrayBuffer().then(
          (bytes) => 'blob ' + [...new Uint8Array(bytes)])
        : 'text ' + event.data).then((text) => { seen[at] = text; });
      if (at === 3) ws.close(1000);
    };
    ws.onclose = (event) => setTimeout(() => resolve([...seen,
      'close ' + event.code]), 50);
  })`), ['buffered 12', 'blob 98,108,111,98,32,1,2', 'text after', 'blob ',
    'close 1000']);
  // A close waits for the Blobs sent before it.
  expect('close-after-blob', (await frame.runScriptInWindow(`new Promise(
    (resolve) => {
      const ws = new WebSocket('${base}/count');
      ws.onopen = () => {
        ws.send(new Blob(['x'.repeat(1000)]));
        ws.send('text');
        ws.send(new Blob(['y']));
        ws.close(1000);
      };
      ws.onclose = (event) => resolve([event.code, event.reason]);
    })`)), [4003, 'counted']);
  const thrown = await frame.runScriptInWindow(`[
    () => new WebSocket('ftp://127.0.0.1/'),
    () => new WebSocket('ws://127.0.0.1/#part'),
    () => new WebSocket('ws://[bad'),
    () => new WebSocket('${base}/echo', 'not a token'),
    () => new WebSocket('${base}/echo', ['a', 'a']),
    () => new WebSocket(),
    () => new WebSocket('${base}/echo').send('early'),
    () => new WebSocket('${base}/echo').close(999),
    () => new WebSocket('${base}/echo').close(1000, 'x'.repeat(124)),
    () => new WebSocket('${base}/echo').close(3000, 'x'.repeat(123)),
  ].map(thrown)`);
  expect('thrown', thrown, ['SyntaxError', 'SyntaxError', 'SyntaxError',
    'SyntaxError', 'SyntaxError', 'TypeError', 'InvalidStateError',
    'InvalidAccessError', 'SyntaxError', 'nothing']);
  expect('shape', await frame.runScriptInWindow(`(() => {
    const ws = new WebSocket('/echo');
    ws.binaryType = 'text';
    const seen = [ws.url, ws.binaryType, WebSocket.CLOSED, ws.CONNECTING,
      ws instanceof EventTarget, String(ws)];
    ws.close();
    return seen;
  })()`), [`ws://127.0.0.1:${pages.address().port}/echo`, 'blob', 3, 0, true,
    '[object WebSocket]']);
  window.destroy();

  // A page with Node.js keeps Node's globals and has this class too.
  const nodeWindow = new WebPageWindow({ show: false,
    webPreferences: { nodeIntegration: true, contextIsolation: false } });
  await load(nodeWindow.webContents, `${origin}/page.html`);
  const nodeFrame = nodeWindow.webContents.mainFrame;
  expect('node-page-globals', await nodeFrame.runScriptInWindow(
    '[typeof require, typeof process, typeof WebSocket, ' +
    'typeof XMLHttpRequest]'),
  ['function', 'object', 'function', 'function']);
  expect('node-page-echo', (await nodeFrame.runScriptInWindow(
    `talk('${base}/echo', { sends: [{ at: 0, text: 'from node' }],
      closeAt: 1, code: 1000 })`)).slice(3, 4), ['text from node']);
  nodeWindow.destroy();

  server.close();
  pages.close();
  for (const failure of failures) console.log(failure);
  if (failures.length > 0) process.exit(1);
  console.log('ok');
  app.quit();
});
