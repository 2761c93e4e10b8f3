// A context-isolated preload: once the page's scripts ran (and patched
// their own request classes), it runs the same requests in its own world
// and in a world it makes, writes to the origin's IndexedDB from both, and
// sends what each saw to the main script.
const { bridge, ipc } = require('vireo');

// Runs in a world as source text: only its arguments cross.
async function requests(base, socketBase) {
  const seen = {};
  const response = await fetch('/text', { headers: { 'x-world': 'fetch' } });
  seen.fetch = [response.status, await response.text(),
    Object.getPrototypeOf(response) === Response.prototype];
  seen.handler = await (await fetch('app://host/x',
    { method: 'POST', body: 'hi' })).text();
  seen.file = await fetch('file:///etc/hostname')
    .then(() => 'loaded', (error) => error.name);
  seen.xhr = await new Promise((resolve) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', base + '/page.html');
    xhr.setRequestHeader('x-world', 'xhr');
    xhr.responseType = 'document';
    xhr.onload = () => resolve([xhr.status,
      xhr.response instanceof Document, xhr.response.title,
      Object.getPrototypeOf(xhr) === XMLHttpRequest.prototype]);
    xhr.onerror = () => resolve('error');
    xhr.send();
  });
  seen.socket = await new Promise((resolve) => {
    const socket = new WebSocket(socketBase + '/echo');
    socket.onopen = () => socket.send('hi');
    socket.onmessage = (event) => {
      resolve([event.data, event instanceof MessageEvent]);
      socket.close();
    };
    socket.onerror = () => resolve('error');
  });
  seen.untouched = !('pagePatched' in XMLHttpRequest.prototype) &&
    !('pagePatched' in WebSocket.prototype) &&
    !('pagePatched' in Response.prototype) && !fetch.pagePatched;
  return seen;
}

// Runs in a world as source text: writes one record under `key` in the
// origin's database and answers the keys it found before.
async function databases(key) {
  const request = indexedDB.open('worlds', 1);
  request.onupgradeneeded = () => request.result.createObjectStore('kv');
  const db = await new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const transaction = db.transaction('kv', 'readwrite');
  const store = transaction.objectStore('kv');
  const keys = await new Promise((resolve) => {
    const all = store.getAllKeys();
    all.onsuccess = () => resolve(all.result);
  });
  store.put({ from: key }, key);
  await new Promise((resolve) => { transaction.oncomplete = resolve; });
  db.close();
  return [keys, Object.getPrototypeOf(db) === IDBDatabase.prototype];
}

window.addEventListener('DOMContentLoaded', async () => {
  const base = location.origin;
  const socketBase = document.body.dataset.sockets;
  const report = {};
  try {
    report.preload = await requests(base, socketBase);
    report.world = await bridge.runInWorldById(1234,
      { func: requests, args: [base, socketBase] });
    report.databases = [await databases('preload'),
      await bridge.runInWorldById(1234, { func: databases, args: ['world'] })];
  } catch (error) {
    report.error = String(error);
  }
  ipc.send('world-requests', report);
});
