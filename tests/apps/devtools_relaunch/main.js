// The developer tools across two launches on one user-data folder: the
// front end's settings (texts, number-like ones too) and its dock side
// come back; its ask to reload the page reaches the application; the
// front end's contents is collectable once closed.
// Prints "FAILED <name>: <why>" for each check that does not hold, then
// exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const launch = process.env.VIREO_TEST_LAUNCH;
const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${launch} ${name}: ${a}, expected ${e}`);
};
const tick = (ms = 10) => new Promise((resolve) => setTimeout(resolve, ms));
const once = (emitter, name) =>
  new Promise((resolve) => emitter.once(name, resolve));
const inFrontEnd = (contents, script) =>
  contents.devToolsWebContents.mainFrame.runScriptInWindow(script);
const ask = (contents, method, params) => inFrontEnd(contents,
  `DevToolsHost.send(${JSON.stringify(method)}, ${JSON.stringify(params)})`);

async function open(contents, options) {
  const opened = once(contents, 'devtools-opened');
  contents.openDevTools(options);
  await opened;
}

async function first(contents) {
  await open(contents);
  expect('no side yet',
    await inFrontEnd(contents, 'String(DevToolsAPI.dockSide)'), 'undefined');
  await ask(contents, 'setPreference', ['currentDockState', '"bottom"']);
  await ask(contents, 'setPreference', ['count', '12']);

  // The reload ask is the application's, not sent to the page.
  let reloads = 0;
  contents.on('devtools-reload-page', () => ++reloads);
  const reload = '{"id":0,"method":"Page.reload","params":{}}';
  await ask(contents, 'dispatchProtocolMessage', [reload]);
  await ask(contents, 'dispatchProtocolMessage',
    [reload.replace('Page', 'page')]);
  await tick(50);
  expect('reload asks heard', reloads, 1);

  // Collectable once closed: nothing of ours keeps the front end's object.
  let ref = new WeakRef(contents.devToolsWebContents);
  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
  expect('let go', contents.devToolsWebContents, null);
  for (let i = 0; i < 50 && ref.deref() !== undefined; ++i) {
    await tick(20);
    global.gc();
  }
  expect('collected after close', ref.deref(), undefined);
  ref = null;
}

async function second(contents) {
  await open(contents);
  expect('settings kept', await ask(contents, 'getPreferences', []),
    { count: '12', currentDockState: '"bottom"' });
  expect('side restored', await inFrontEnd(contents, 'DevToolsAPI.dockSide'),
    'bottom');
  // A side the application gives wins over the stored one.
  contents.closeDevTools();
  await open(contents, { mode: 'left' });
  expect('given side', await inFrontEnd(contents, 'DevToolsAPI.dockSide'),
    'left');
}

app.whenReady().then(async () => {
  try {
    const window = new WebPageWindow({ show: false });
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(
        'file://' + path.join(__dirname, 'page.html'), {});
    });
    await (launch === 'first' ? first : second)(window.webContents);
    window.destroy();
  } catch (error) {
    failures.push(`${launch} threw: ${error.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
