// Run where no file may grow (a file-size limit of 0, its signal ignored),
// as on a full disk: each write road names the path and the system's
// reason, and leaves the file already at the path as it was ("kept") with
// nothing beside it. The folder of those files is the last argument.
// Prints one line per check.
const fs = require('fs');
const path = require('path');
const { app, contentTracing, WebPageWindow } = require('vireo');

const dir = process.argv[process.argv.length - 1];
const lines = [];
const check = (name, ok, detail) =>
  lines.push(`${name} ${ok ? 'ok' : `FAILED ${detail ?? ''}`}`);
const rejection = (promise) => promise.then(() => 'resolved',
  (error) => error.message);
const reason = 'File too large';
const target = (name) => path.join(dir, name);
const untouched = (file) => fs.existsSync(file) &&
  fs.readFileSync(file, 'utf8') === 'kept' &&
  fs.readdirSync(dir).every((name) => !name.startsWith(`${path.basename(file)}.`));

app.whenReady().then(async () => {
  const main = target('main.heapsnapshot');
  check('process-snapshot', process.takeHeapSnapshot(main) === false &&
    untouched(main));

  const trace = target('trace.json');
  await contentTracing.startRecording({ categoryFilter: '*',
    traceOptions: '' });
  const traceError = await rejection(contentTracing.stopRecording(trace));
  check('trace-file',
    traceError === `Failed to write the trace file ${trace}: ${reason}` &&
    untouched(trace), traceError);

  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage('data:text/html,<p>page</p>', {});
  });
  const page = target('page.heapsnapshot');
  const pageError = await rejection(window.webContents.takeHeapSnapshot(page));
  check('page-snapshot',
    pageError === `Failed to take heap snapshot: ${page}: ${reason}` &&
    untouched(page), pageError);
  window.destroy();
  console.log(lines.join('\n'));
  app.quit();
});
