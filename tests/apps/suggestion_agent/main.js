// A chosen suggestion reaching a page's frame in a renderer child: the
// popup's choice of a row, played by a test control on the frame's ids,
// goes over the frame's channel to the frame's suggestion agent, which
// writes it into the focused field. A row past the end sends nothing, and an
// unknown frame is refused. Prints each failed check and exits 1 when any
// failed.
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
const controls = process._linkedBinding('suggestion_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const finish = () => {
  for (const failure of failures) console.error(`failed: ${failure}`);
  process.exit(failures.length ? 1 : 0);
};
let waitingFor = 'the page';
setTimeout(() => {
  failures.push(`nothing more after: ${waitingFor}`);
  finish();
}, 20000).unref();

const chosen = [];
let wanted = null;
const next = (value) => new Promise((resolve) => {
  if (chosen.includes(value)) return resolve();
  wanted = { value, resolve };
});

app.whenReady().then(async () => {
  ipc.on('chosen', (event, value) => {
    chosen.push(value);
    if (wanted && wanted.value === value) wanted.resolve();
  });
  const ready = new Promise((resolve) => ipc.once('ready', resolve));
  const window = new WebPageWindow({
    webPreferences: { nodeIntegration: true, contextIsolation: false },
  });
  window.webContents.loadPage(
    'file://' + path.join(__dirname, 'pages', 'input.html'), {});
  await ready;
  const { processId, routingId } = window.webContents.mainFrame;

  waitingFor = 'the chosen row';
  check('frame found',
    controls.acceptSuggestion(processId, routingId, ['a', 'b\u00e9'], 1));
  await next('b\u00e9');

  // Past the end: nothing goes; the next choice comes right after the last.
  controls.acceptSuggestion(processId, routingId, ['a'], 1);
  waitingFor = 'the marker';
  controls.acceptSuggestion(processId, routingId, ['marker'], 0);
  await next('marker');
  check(`values: ${JSON.stringify(chosen)}`,
    JSON.stringify(chosen) === JSON.stringify(['b\u00e9', 'marker']));

  check('unknown frame refused',
    !controls.acceptSuggestion(processId, routingId + 1000, ['x'], 0));
  finish();
});
