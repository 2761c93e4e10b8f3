// A page's dedicated worker has the global scope web code expects. The page
// and its worker come from a loopback server, through the session's
// web-request listeners; prints the type of each global the worker sees,
// then one line a behaviour.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
const { startServer } = require('../websocket/server');

const kGlobals = [
  'self', 'postMessage', 'close', 'onmessage', 'onerror', 'addEventListener',
  'removeEventListener', 'dispatchEvent', 'importScripts', 'fetch', 'Request',
  'Response', 'Headers', 'XMLHttpRequest', 'WebSocket', 'indexedDB',
  'TextEncoder', 'TextDecoder', 'URL', 'URLSearchParams', 'crypto', 'Blob',
  'File', 'FileReader', 'FormData', 'AbortController', 'AbortSignal',
  'structuredClone', 'queueMicrotask', 'performance', 'navigator', 'location',
  'EventTarget', 'Event', 'MessageEvent', 'ErrorEvent', 'DOMException',
  'atob', 'btoa', 'setTimeout', 'MessageChannel', 'console', 'require',
  'process', 'document', 'window', 'CloseEvent',
];
const kChecks = [
  'fetchSameOrigin', 'fetchHooked', 'fetchFile', 'fetchAborted', 'request', 'requestFile',
  'importOrder',
  'importFailure', 'importThrows', 'textRoundTrip', 'structuredClone',
  'scope', 'microtaskOrder', 'blobs', 'errorEvent', 'subtle', 'signals',
  'fetchArguments',
];
// Worker from an object URL: it imports from the page's server and reads
// its navigator.
const kBlobWorker = `
  onmessage = () => {};
  self.imported = [];
  importScripts(ORIGIN + '/a.js');
  postMessage([location.protocol, typeof fetch, self.imported.join(','),
    navigator.userAgent === USER_AGENT].join(' '));
`;

const pages = path.join(__dirname, 'pages');
const server = http.createServer((request, response) => {
  // What the session's web-request listener added on the way.
  if (request.url === '/hooked.txt') {
    response.end(request.headers['x-hooked'] || 'none');
    return;
  }
  const file = path.join(pages, path.basename(request.url.split('?')[0]));
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = file.endsWith('.html') ? 'text/html'
      : file.endsWith('.js') ? 'text/javascript' : 'text/plain';
    response.writeHead(200, { 'Content-Type': type });
    response.end(data);
  });
});

app.on('window-all-closed', () => {});
app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  session.fromPartition('').webRequest.onBeforeSendHeaders(
    { urls: ['http://127.0.0.1/hooked.txt'] }, (details, answer) => {
      answer({ requestHeaders: { ...details.requestHeaders, 'X-Hooked': 'yes' } });
    });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/page.html`, {});
  });
  const frame = window.webContents.mainFrame;
  const ask = (message) => frame.runScriptInWindow(
    `ask('worker.js', ${JSON.stringify(message)})`);
  const types = await ask(kGlobals);
  kGlobals.forEach((name, i) => console.log(`global ${name}: ${types[i]}`));
  for (const check of kChecks) {
    console.log(`${check}: ${await ask(check)}`);
  }
  const { server: sockets } = await startServer();
  const socketUrl = `ws://127.0.0.1:${sockets.address().port}/echo`;
  console.log(`socket: ${await ask({ socketUrl })}`);
  sockets.close();
  // The page's network state reaches the worker's navigator.
  const controls = process._linkedBinding('net_test');
  const heard = async (line) => {
    for (;;) {
      const lines = await frame.runScriptInWindow('heard');
      if (lines.includes(line)) return lines;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  };
  controls.setConnectionType(1);
  await frame.runScriptInWindow('watchNetwork()');
  await heard('ready');
  controls.setConnectionType(6);
  await heard('offline false');
  controls.setConnectionType(2);
  console.log(`network: ${(await heard('online true')).join(',')}`);
  controls.removeNotifier();
  const userAgent = await frame.runScriptInWindow('navigator.userAgent');
  const source = kBlobWorker.replace('ORIGIN', JSON.stringify(origin))
    .replace('USER_AGENT', JSON.stringify(userAgent));
  console.log(`blob worker: ${await frame.runScriptInWindow(
    `askBlob(${JSON.stringify(source)})`)}`);
  // Which script URLs a page may start a worker from.
  const port = server.address().port;
  const kScripts = {
    crossOrigin: `http://localhost:${port}/worker.js`,
    otherScheme: 'file:///etc/hostname',
    data: 'data:text/javascript,postMessage([location.protocol,' +
      'typeof crypto.subtle,typeof fetch].join(" "))',
  };
  for (const [name, url] of Object.entries(kScripts)) {
    console.log(`start ${name}: ${await frame.runScriptInWindow(
      `tryWorker(${JSON.stringify(url)})`)}`);
  }
  window.destroy();
  server.close();
  app.quit();
});
