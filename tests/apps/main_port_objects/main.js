// A page's platform objects reaching a main-process port: blobs and files
// as their bytes and facts, keys and bitmaps as a `messageerror`. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const finish = () => {
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  process.exit(failures.length ? 1 : 0);
};
setTimeout(() => {
  failures.push('timed out');
  finish();
}, 30000).unref();

const text = (bytes) => Buffer.from(bytes).toString();
const heard = [];
ipc.on('port', (event) => {
  const [port] = event.ports;
  port.on('messageerror', (error) => heard.push(['messageerror',
    error instanceof Error && error.message.includes('cannot be received')]));
  port.on('message', ({ data }) => {
    if (data === 'after') {
      expect('heard', heard, [
        ['message', 'blob', 'text/plain', 10, 'blob bytes', true],
        ['message', 'file', 'text/x-notes', 10, 'file bytes', 'notes.txt', 5],
        ['messageerror', true],
        ['messageerror', true],
      ]);
      finish();
      return;
    }
    if (data && data.blob) {
      const { type, size, bytes } = data.blob;
      heard.push(['message', 'blob', type, size, text(bytes),
        bytes instanceof Uint8Array]);
    } else {
      heard.push(['message', 'file', data.type, data.size, text(data.bytes),
        data.name, data.lastModified]);
    }
  });
  port.start();
});

app.whenReady().then(() => {
  const window = new WebPageWindow({ show: false,
    webPreferences: { nodeIntegration: true, contextIsolation: false } });
  window.webContents.loadPage(
    'file://' + path.join(__dirname, 'pages', 'sends.html'), {});
});
