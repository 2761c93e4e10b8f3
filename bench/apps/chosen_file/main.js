// Times, in one run, reading a 64 MiB file a page's file input chose with
// `arrayBuffer()` (through the browser, which reads only chosen files)
// against plain Node's `fs.readFile` of the same file. Prints
// "<name> <milliseconds>" for each. Needs a test build (the dialog's
// answers are queued through its test controls).
const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');
const { app, WebPageWindow } = require('vireo');

const kBytes = 64 * 1024 * 1024;
const now = () => Number(process.hrtime.bigint()) / 1e6;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-chosen-bench-'));
  const file = path.join(folder, 'large.bin');
  fs.writeFileSync(file, crypto.randomBytes(kBytes));
  const window = new WebPageWindow({ show: false, width: 200, height: 200,
    useContentSize: true });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'read.html'), {});
  });
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  process._linkedBinding('dialog_test').queueFileDialogAnswer('choose', [file]);
  contents.sendInputEvent({ type: 'mouseDown', x: 10, y: 10, button: 'left',
    clickCount: 1 });
  contents.sendInputEvent({ type: 'mouseUp', x: 10, y: 10, button: 'left',
    clickCount: 1 });
  while (!(await run('window.changed'))) await sleep(10);
  const [size, pageMs] = await run('window.readChosen()');
  const started = now();
  const bytes = await fs.promises.readFile(file);
  const nodeMs = now() - started;
  fs.rmSync(folder, { recursive: true, force: true });
  if (size !== kBytes || bytes.length !== kBytes) throw new Error('short read');
  console.log(`page-read ${pageMs.toFixed(3)}`);
  console.log(`node-read ${nodeMs.toFixed(3)}`);
}

app.whenReady().then(main).then(() => app.exit(0), (error) => {
  console.error(error && error.stack);
  app.exit(1);
});
