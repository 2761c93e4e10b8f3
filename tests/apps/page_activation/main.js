// The user's activation of pages: from script runs with the gesture flag
// (the main script's and the page's own frame object), from real input,
// and what it lets the page do: read the clipboard, once the session's
// check hook says yes. Prints "FAILED <name>: <why>" for each check that
// does not hold, then exits 1.
const path = require('path');
const { app, clipboard, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

async function open(webPreferences = {}) {
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true, webPreferences });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'plain.html'), {});
  });
  const run = (code, gesture = false) =>
    window.webContents.mainFrame.runScriptInWindow(code, gesture);
  return { window, run };
}

const state = `[navigator.userActivation.hasBeenActive,
  navigator.userActivation.isActive]`;
const read = `navigator.clipboard.readText().then((text) => text,
  (error) => error.name)`;

async function gestureAndClipboard() {
  const ses = session.fromPartition('');
  const asked = [];
  let grant = false;
  ses.setPermissionCheckHandler((contents, name) => {
    asked.push(name);
    return name === 'guardedFeature' ? grant : true;
  });
  clipboard.writeText('from main');
  const { window, run } = await open();
  expect('not active yet', await run(state), [false, false]);
  expect('read without activation', await run(read), 'NotAllowedError');
  expect('the browser is not asked without activation',
    asked.filter((name) => name === 'guardedFeature'), []);
  expect('a gesture run activates', await run(state, true), [true, true]);
  expect('it stays active for the next run', await run(state), [true, true]);
  expect('read refused by the hook', await run(read, true), 'NotAllowedError');
  expect('the hook was asked', asked.includes('guardedFeature'), true);
  grant = true;
  expect('read allowed by the hook', await run(read, true), 'from main');
  ses.setPermissionCheckHandler(null);
  expect('no hook refuses', await run(read, true), 'NotAllowedError');
  window.destroy();
}

async function pageGestureAndInput() {
  const { window, run } = await open({ nodeIntegration: true,
    contextIsolation: false, sandbox: false });
  expect('page run without gesture', await run(`(async () => {
    const frame = require('vireo').pageFrame;
    const before = ${state};
    const plain = await frame.executeJavaScript(
      'navigator.userActivation.hasBeenActive');
    const gesture = await frame.executeJavaScript(
      'navigator.userActivation.isActive', true);
    return [before, plain, gesture];
  })()`), [[false, false], false, true]);
  window.destroy();

  // A real click activates the page.
  const other = await open();
  expect('before the click', await other.run(state), [false, false]);
  other.window.webContents.sendInputEvent({ type: 'mouseDown', x: 50, y: 50,
    button: 'left', clickCount: 1 });
  other.window.webContents.sendInputEvent({ type: 'mouseUp', x: 50, y: 50,
    button: 'left', clickCount: 1 });
  let after = null;
  for (let i = 0; i < 100; i++) {
    after = await other.run(state);
    if (after[0]) break;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  expect('after the click', after, [true, true]);
  other.window.destroy();
}

// A page of an opaque origin may not write the clipboard, and what it
// tried never reaches the browser's clipboard; a file page may.
async function opaqueOrigins() {
  const write = (text) => `navigator.clipboard.writeText('${text}')
    .then(() => 'written', (error) => error.name)`;
  clipboard.writeText('before');
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage('data:text/html,<p>opaque', {});
  });
  expect('opaque write', [await window.webContents.mainFrame
    .runScriptInWindow(write('from data'), true), clipboard.readText()],
  ['NotAllowedError', 'before']);
  window.destroy();
  const { window: file, run } = await open();
  expect('file write', [await run(write('from file'), true),
    clipboard.readText()], ['written', 'from file']);
  file.destroy();
}

app.whenReady().then(async () => {
  for (const check of [gestureAndClipboard, pageGestureAndInput,
    opaqueOrigins]) {
    try {
      await check();
    } catch (e) {
      failures.push(`${check.name} threw: ${e.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
