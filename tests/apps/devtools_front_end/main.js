// A page's developer tools: opened docked in its window or in a window of
// their own, closed and toggled with their events; the front end is a
// sandboxed contents of its own whose console evaluates in the inspected
// page over the page's agent host, next to a debugger client.
// Prints "FAILED <name>: <why>" for each check that does not hold, then
// exits 1.
const path = require('path');
const { app, WebPageWindow, webContents } = require('vireo');
const { WebContents } = webContents;
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const tick = (ms = 10) => new Promise((resolve) => setTimeout(resolve, ms));
const pageUrl = 'file://' + path.join(__dirname, 'page.html');
const once = (emitter, name) =>
  new Promise((resolve) => emitter.once(name, () => resolve(name)));

async function newPage() {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(pageUrl, {});
  });
  return window;
}

// Runs `script` in the front end's own page.
const inFrontEnd = (contents, script) =>
  contents.devToolsWebContents.mainFrame.runScriptInWindow(script);

async function openAndClose(window) {
  const contents = window.webContents;
  const events = [];
  for (const name of ['devtools-opened', 'devtools-closed']) {
    contents.on(name, () => events.push(name));
  }
  expect('closed at first', [contents.isDevToolsOpened(),
    contents.devToolsWebContents], [false, null]);
  const opened = once(contents, 'devtools-opened');
  // Two shows before the front end loads make one front end.
  contents.openDevTools();
  contents.openDevTools({ mode: 'bottom' }, 'ignored');
  await opened;
  await tick(50);
  expect('one opened event per load', events, ['devtools-opened']);
  expect('opened', contents.isDevToolsOpened(), true);
  const front = contents.devToolsWebContents;
  expect('front end is its own contents', [front !== null, front !== contents,
    typeof front.id], [true, true, 'number']);
  expect('same object while open', contents.devToolsWebContents === front,
    true);
  expect('front end has no Node', await inFrontEnd(contents,
    'typeof require + " " + typeof process'), 'undefined undefined');
  expect('told its inspected contents', await inFrontEnd(contents,
    '[DevToolsAPI.inspectedTabId, DevToolsAPI.calls.includes("setInspectedTabId")]'),
  [contents.id, true]);
  // The console evaluates in the inspected page.
  expect('title through the console', await inFrontEnd(contents, `
    DevToolsConsole.evaluate('document.title')
      .then(() => DevToolsConsole.lines.at(-1))`),
  { kind: 'result', text: 'inspected page' });
  expect('an exception', await inFrontEnd(contents, `
    DevToolsConsole.evaluate('nope.never')
      .then(() => DevToolsConsole.lines.at(-1).kind)`), 'error');
  // The page's console lines reach the front end's console.
  await contents.mainFrame.runScriptInWindow(
    'console.log("later line", 7); 1');
  let logged = [];
  for (let i = 0; i < 100 && !logged.includes('later line 7'); ++i) {
    await tick(20);
    logged = await inFrontEnd(contents,
      'DevToolsConsole.lines.filter((l) => l.kind === "log").map((l) => l.text)');
  }
  expect('page console in the front end', logged.includes('later line 7'), true);
  // A debugger attaches beside the front end.
  contents.debugger.attach();
  expect('debugger beside', (await contents.debugger.sendCommand(
    'Runtime.evaluate', { expression: '2 + 3', returnByValue: true }))
    .result.value, 5);
  contents.debugger.detach();
  // A large result arrives whole.
  expect('a large result', await inFrontEnd(contents, `
    DevToolsConsole.evaluate('"x".repeat(34 * 1024 * 1024)')
      .then(() => DevToolsConsole.lines.at(-1).text.length)`), 34 * 1024 * 1024);

  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
  expect('closed', [contents.isDevToolsOpened(), contents.devToolsWebContents,
    front.isDestroyed()], [false, null, true]);
  expect('events', events, ['devtools-opened', 'devtools-closed']);
  contents.closeDevTools();
  await tick(20);
  expect('closing again is quiet', events.length, 2);

  // Toggle opens a closed front end and closes an open one.
  const reopened = once(contents, 'devtools-opened');
  contents.toggleDevTools();
  await reopened;
  expect('toggle opens', contents.isDevToolsOpened(), true);
  const reclosed = once(contents, 'devtools-closed');
  contents.toggleDevTools();
  await reclosed;
  expect('toggle closes', contents.isDevToolsOpened(), false);

  // Inspect element opens a front end that was never opened.
  const inspected = once(contents, 'devtools-opened');
  contents.inspectElement(1, 2);
  await inspected;
  expect('inspect opens', contents.isDevToolsOpened(), true);
  const gone = once(contents, 'devtools-closed');
  // The front end's own close message closes it.
  // The front end goes before the script answers.
  inFrontEnd(contents, 'console.debug("\\u0001embedder:" + ' +
    'JSON.stringify({id: 9, method: "closeWindow", params: []})); 1')
    .catch(() => {});
  await gone;
  expect('closed by the front end', contents.isDevToolsOpened(), false);
}

async function titles(window) {
  const contents = window.webContents;
  expect('no title', contents.getDevToolsTitle(), '');
  contents.setDevToolsTitle('Tools & <more>');
  expect('title kept', contents.getDevToolsTitle(), 'Tools & <more>');
  const opened = once(contents, 'devtools-opened');
  contents.openDevTools({ mode: 'undocked', title: 'Own window' });
  await opened;
  expect('title from the options', contents.getDevToolsTitle(), 'Own window');
  expect('undocked open', contents.isDevToolsOpened(), true);
  const closed = once(contents, 'devtools-closed');
  window.destroy();
  // The front end goes with its page, quietly: the page's object is gone.
  await Promise.race([closed, tick(300)]);
}

async function noWindow() {
  // A contents shown in no window opens its tools in a window of their own.
  const contents = new WebContents({});
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(pageUrl, {});
  });
  const opened = once(contents, 'devtools-opened');
  contents.openDevTools();
  await opened;
  expect('no window opens', contents.isDevToolsOpened(), true);
  const closed = once(contents, 'devtools-closed');
  contents.closeDevTools();
  await closed;
  contents.destroy();
}

app.whenReady().then(async () => {
  try {
    const window = await newPage();
    await openAndClose(window);
    await titles(window);
    await noWindow();
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
