// Preload scripts of pages, sandboxed and not: a page's own preload that
// cannot run is reported on its contents, and the frame preloads its
// session registers run in every frame with the runtime, before the page's
// own, also in pages of another partition. Prints one line per check ("ok <name>", or "FAILED <name>: <why>")
// and exits 1 when one failed.
const assert = require('assert');
const path = require('path');
const { app, ipc, session, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const pageUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);
const preload = (name) => path.join(__dirname, 'preloads', `${name}.js`);

// The test runner's watchdog ends a hung app; this names the check.
let current = 'start';
setTimeout(() => {
  console.log(`FAILED ${current}: timed out`);
  process.exit(1);
}, 20000 * Number(process.env.VIREO_TEST_SLOWDOWN || 1)).unref();

// Opens a page and collects what its preloads tell until it has loaded
// and `done` says so: the 'ran' messages as "<name> <main|sub>" and the
// preload-error events.
function openPage(webPreferences, page, done) {
  const window = new WebPageWindow({ show: false, webPreferences });
  const contents = window.webContents;
  const seen = { ran: [], errors: [], loaded: false };
  return new Promise((resolve) => {
    const check = () => {
      if (seen.loaded && done(seen)) {
        ipc.removeListener('ran', onRan);
        window.destroy();
        resolve(seen);
      }
    };
    const onRan = (event, name, inMainFrame) => {
      if (event.sender !== contents) return;
      seen.ran.push(`${name} ${inMainFrame ? 'main' : 'sub'}`);
      check();
    };
    ipc.on('ran', onRan);
    contents.on('preload-error', (event, file, error) => {
      seen.errors.push({ file, error });
      check();
    });
    contents.once('did-finish-load', () => {
      seen.loaded = true;
      check();
    });
    contents.loadPage(pageUrl(page), {});
  });
}

const modes = [
  { mode: 'sandboxed', preferences: {} },
  { mode: 'with Node.js', preferences: { sandbox: false } },
];

// A page's own preload that cannot run: one event with its path and what
// went wrong, and the page still loads.
async function ownPreloadErrors({ mode, preferences }) {
  const cases = [
    {
      name: 'missing file',
      preload: preload('missing'),
      check: (error) => assert.strictEqual(error.code, 'ENOENT'),
    },
    {
      name: 'relative path',
      preload: 'preloads/own.js',
      check: (error) => assert.strictEqual(error.message,
          'The preload script path is not absolute'),
    },
    {
      name: 'throws',
      preload: preload('throws'),
      check: (error) => {
        assert.ok(error instanceof TypeError, String(error));
        assert.strictEqual(error.message, 'thrown by the preload');
        assert.match(error.stack, /throws\.js:2/);
      },
    },
    {
      name: 'does not compile',
      preload: preload('broken'),
      check: (error) => assert.ok(error instanceof SyntaxError, String(error)),
    },
  ];
  for (const c of cases) {
    current = `${mode}: ${c.name}`;
    const seen = await openPage({ ...preferences, preload: c.preload },
        'plain.html', (s) => s.errors.length === 1);
    assert.strictEqual(seen.errors[0].file, c.preload);
    assert.ok(seen.errors[0].error instanceof Error);
    c.check(seen.errors[0].error);
    console.log(`ok ${current}`);
  }
}

// The session's frame preloads in registration order, then the page's
// own, in the main frame and in a sub-frame with the runtime; a throwing
// one is reported and the rest still run. Service-worker preloads and
// another partition's stay out of pages.
async function sessionPreloads({ mode, preferences }) {
  current = `${mode}: session frame preloads`;
  const seen = await openPage({
    ...preferences, preload: preload('own'), nodeIntegrationInSubFrames: true,
  }, 'framed.html', (s) => s.ran.length === 6 && s.errors.length === 2);
  for (const frame of ['main', 'sub']) {
    assert.deepStrictEqual(
        seen.ran.filter((entry) => entry.endsWith(frame)),
        ['first', 'second', 'own'].map((name) => `${name} ${frame}`));
  }
  for (const { file, error } of seen.errors) {
    assert.strictEqual(file, preload('throws'));
    assert.strictEqual(error.message, 'thrown by the preload');
  }
  console.log(`ok ${current}`);
}

// A page of another partition, chosen by name or by its session, runs
// that session's frame preloads only.
async function partitionPreloads({ mode, preferences }) {
  for (const [how, choice] of [
    ['by name', { partition: 'elsewhere' }],
    ['by session', { session: session.fromPartition('elsewhere') }],
  ]) {
    current = `${mode}: partition preloads ${how}`;
    const seen = await openPage({
      ...preferences, ...choice, preload: preload('own'),
    }, 'plain.html', (s) => s.ran.length === 2);
    assert.deepStrictEqual(seen.ran, ['partition-only main', 'own main']);
    assert.deepStrictEqual(seen.errors, []);
    console.log(`ok ${current}`);
  }
}

function registerSessionPreloads() {
  const s = session.fromPartition('');
  for (const name of ['first', 'throws', 'second']) {
    s.registerPreloadScript({ type: 'frame', filePath: preload(name) });
  }
  s.registerPreloadScript({
    type: 'service-worker', filePath: preload('service-worker-only'),
  });
  session.fromPartition('elsewhere').registerPreloadScript({
    type: 'frame', filePath: preload('partition-only'),
  });
}

app.whenReady().then(async () => {
  const steps = [
    ...modes.map((mode) => () => ownPreloadErrors(mode)),
    registerSessionPreloads,
    ...modes.map((mode) => () => sessionPreloads(mode)),
    ...modes.map((mode) => () => partitionPreloads(mode)),
  ];
  let failed = false;
  for (const step of steps) {
    try {
      await step();
    } catch (error) {
      failed = true;
      console.log(`FAILED ${current}: ${error.message}`);
    }
  }
  process.exit(failed ? 1 : 0);
});
