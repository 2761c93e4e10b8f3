// Platform objects through every way a page clones values, in a real
// renderer: keys and bitmaps by structuredClone, a dedicated worker,
// a same-origin frame, message ports between them, history and indexedDB. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const aesFacts = [true, 'secret', false, 'AES-GCM', 256, ['encrypt', 'decrypt']];
const kExpected = {
  cloneFacts: aesFacts,
  cloneIsNew: true,
  cloneOpens: 'kept secret',
  cloneIdentity: true,
  cloneHasNoMaterial: 0,
  cloneNotExtractable: 'InvalidAccessError',
  clonePairVerifies: true,
  cloneExported: 'P-256',
  eventDetail: true,
  worker: [true, 'secret', 'from worker'],
  workerKey: [true, ['sign', 'verify'], true],
  frame: { isKey: true, opened: 'kept secret' },
  historyKey: [true, true, 'kept secret'],
  historyFile: [true, 'notes.txt', 'file bytes'],
  historyBack: [true, 7, 'file bytes', 'kept'],
  portOwn: ['kept secret', true, 'file bytes', true, 255, 0],
  portWorker: [true, 'via port', 'file bytes', true, 'notes.txt'],
  portFrame: ['kept secret', true, 'file bytes'],
  portClosedBitmap: 'DataCloneError',
  storedKey: 'DataCloneError',
  bitmapClone: [true, true, 2, [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
    10, 20, 30, 255]],
  bitmapTransfer: [0, 0, 2, 0],
  bitmapDetached: 'DataCloneError',
  bitmapTwice: 'DataCloneError',
  bitmapWorker: [true, [2, 2], [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
    10, 20, 30, 255]],
  bitmapStored: [true, [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
    10, 20, 30, 255]],
  bitmapHistory: 'DataCloneError',
  bitmapClosed: 'DataCloneError',
  fileClone: [true, true, 'notes.txt', 7, 'text/plain', 'file bytes'],
  blobClone: [true, false, 2, 'x/y', 'bc'],
  blobWorker: [true, 'file bytes', true, 'notes.txt'],
  fileStored: [true, 'notes.txt', 'file bytes'],
};

async function main() {
  const window = new WebPageWindow({ show: false, width: 400, height: 300 });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'clone.html'), {});
  });
  let results = null;
  for (let i = 0; i < 1000 && !results; i++) {
    results = await contents.mainFrame.runScriptInWindow(
      'window.done ? window.results : null');
    if (!results) await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const failures = [];
  if (!results) failures.push('page: never finished');
  else if (results.failed) failures.push(`page: ${results.failed}`);
  for (const [name, expected] of Object.entries(kExpected)) {
    const actual = JSON.stringify(results && results[name]);
    if (actual !== JSON.stringify(expected)) {
      failures.push(`${name}: ${actual}, expected ${JSON.stringify(expected)}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  window.destroy();
  app.exit(failures.length ? 1 : 0);
}
app.whenReady().then(main);
