// What pages report to the main script, in real renderers: console calls of
// the page, its worker and its preload (sandboxed and not) formatted as a
// browser formats them, uncaught errors; the title as scripts change it;
// the simple dialogs answered without any handler. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const pageUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(done, what) {
  for (let i = 0; i < 500; i++) {
    if (done()) return true;
    await wait(10);
  }
  failures.push(`timed out: ${what}`);
  return false;
}
function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

async function consoleChecks(label, preferences) {
  const window = new WebPageWindow({
    show: false,
    webPreferences: {
      contextIsolation: true,
      preload: path.join(__dirname, 'preload.js'),
      ...preferences,
    },
  });
  const events = [];
  window.webContents.on('page-console-log', (event) => events.push(event));
  await load(window.webContents, pageUrl('console.html'));
  await until(() => events.some((e) => e.sourceId.endsWith('worker.js') &&
    e.level === 'error'), `${label} worker error`);
  window.destroy();

  const from = (file) => events.filter((e) => e.sourceId.endsWith(file));
  // Timings vary; the rest is exact.
  const text = (e) => `${e.number} ${e.message}`
    .replace(/\d+\.\d{3} ms/, 'N ms')
    .replace(/\n {4}at [^]*$/, ' <stack>');
  const page = from('console.html');
  const first = page.length ? page[0].lineNumber : 0;
  expect(`${label} page console`, page.map((e) =>
    `${e.lineNumber - first} ${text(e)}`), [
    "0 1 text|42|7|1.5|{a: 1, b: [1, 'x']}||100% rest 3",
    '1 1 Symbol(s) 10n -0 NaN null undefined true \u0192 named()',
    "2 0 Map(1) {1 => {deep: {\u2026}}} Set(1) {'a'} [1, [2, [\u2026]]]",
    "4 2 {name: 'c', self: [Circular]} {hidden: (\u2026)}",
    '5 3 Assertion failed: math broke',
    '7 3 Assertion failed',
    '8 1 default: 1', '8 1 default: 2', '8 1 x: 1', '8 1 default: 1',
    "9 2 Count for 'nope' does not exist",
    '10 1 t: N ms mid', '10 1 t: N ms', "10 2 Timer 't' does not exist",
    '11 1 grouped',
    '12 1 dir text',
    '13 1 [{a: 1}]',
    '14 1 traced <stack>',
    '15 3 TypeError: shown with its stack <stack>',
  ]);
  expect(`${label} page levels`, page.slice(0, 4).map((e) => e.level),
    ['info', 'info', 'debug', 'warning']);
  expect(`${label} worker console`,
    from('worker.js').map((e) => `${e.lineNumber} ${text(e)}`), [
      '1 2 worker warns {n: 1}',
      '2 3 Uncaught Error: worker failed',
    ]);
  expect(`${label} preload console`,
    from('preload.js').map((e) => text(e)), ['1 preload says 7']);
}

async function titleChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const titles = [];
  contents.on('page-title-updated', (event, title, explicitSet) =>
    titles.push(`${title} ${explicitSet}`));
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  const step = async (script, title) => {
    await run(script);
    await until(() => contents.getTitle() === title, `title ${title}`);
  };

  await load(contents, pageUrl('title.html'));
  await until(() => titles.length > 0, 'the parsed title');
  expect('parsed title', contents.getTitle(), 'first title');
  await step("document.title = 'second'", 'second');
  await step("document.querySelector('title').textContent = '  third '",
    'third');
  // The first title element in the document is the title.
  await step(`const title = document.createElement('title');
    title.textContent = 'fourth';
    document.head.prepend(title);`, 'fourth');
  // Changes in one task make one report; an unchanged title none.
  await step("document.title = 'a'; document.title = 'b'", 'b');
  await run("document.title = 'b'");
  // Without a title, a file page is named by its file.
  await step("for (const t of document.querySelectorAll('title')) t.remove()",
    'title.html');
  expect('title events', titles, ['first title true', 'second true',
    'third true', 'fourth true', 'b true', 'title.html false']);

  titles.length = 0;
  await load(contents, pageUrl('untitled.html'));
  await until(() => titles.length > 0, 'the untitled title');
  expect('untitled', [titles.slice(), contents.getTitle()],
    [['untitled.html false'], 'untitled.html']);
  await step("document.title = 'given'", 'given');
  expect('untitled then given', titles,
    ['untitled.html false', 'given true']);
  window.destroy();
}

async function dialogChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await load(contents, pageUrl('untitled.html'));
  // No application handler: each answers as dismissed, and the page's
  // script goes on after it.
  expect('dialogs', await contents.mainFrame.runScriptInWindow(`
    const order = ['before'];
    const answers = [typeof alert('a'), confirm('b'), prompt('c', 'd'),
                     prompt()];
    order.push('after');
    let thrown = 'nothing';
    try { alert(Symbol('s')); } catch (error) { thrown = error.name; }
    JSON.stringify([answers, order, thrown]);`),
  JSON.stringify([['undefined', false, null, null], ['before', 'after'],
    'TypeError']));
  window.destroy();
}

app.whenReady().then(async () => {
  try {
    await consoleChecks('sandboxed', { sandbox: true });
    await consoleChecks('unsandboxed', { sandbox: false });
    // Node.js in the worker keeps the engine's console there.
    await consoleChecks('worker with Node.js',
      { sandbox: false, nodeIntegrationInWorker: true });
    await titleChecks();
    await dialogChecks();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  process.exit(failures.length ? 1 : 0);
});
