// Messages at their limits, through real renderers: a message over the
// limit fails in its sender (page or main) with a RangeError and the page
// lives on; a value nested too deeply or whose getter throws fails with its
// own error; a frame script run and a heap snapshot settle when their
// renderer is killed; a receiver that refuses a frame (the limit lowered
// for the test) ends the child with `render-process-gone`, whichever side
// refused. Prints what happened and exits 0; "FAILED <why>" and 1 otherwise.
const os = require('os');
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const controls = process._linkedBinding('app_testing');
const limit = 256 * 1024 * 1024;
const lowered = 1 << 20;
const pageUrl = 'file://' + path.join(__dirname, 'pages', 'page.html');

function fail(why) {
  console.log(`FAILED ${why}`);
  process.exit(1);
}

// The watchdog of the test runner ends a hung app; this ends it sooner.
setTimeout(() => fail('a step never finished'), 20000).unref();

function attempt(send) {
  try {
    return send() === false ? 'refused' : 'sent';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
}

function nested(depth) {
  let value = {};
  for (let i = 0; i < depth; ++i) {
    value = { value };
  }
  return value;
}

const refusing = {
  get field() {
    throw new TypeError('the getter refuses');
  },
};

// The page asks for its role as it starts.
function openPage(role) {
  ipc.removeAllListeners('role');
  ipc.on('role', (event) => {
    event.returnValue = role;
  });
  const window = new WebPageWindow({
    webPreferences: { nodeIntegration: true, contextIsolation: false },
  });
  window.webContents.loadPage(pageUrl, {});
  return window;
}

// Resolves with the next message on `channel` and its arguments.
function next(channel) {
  return new Promise((resolve) => ipc.once(channel, (event, ...args) =>
    resolve({ event, args })));
}

function gone(contents) {
  return new Promise((resolve) =>
    contents.once('render-process-gone', (event, details) =>
      resolve(details)));
}

function settled(promise) {
  return promise.then(
    (value) => `resolved ${value}`,
    (error) => `${error.constructor.name}: ${error.message}`);
}

async function sendersRefuse() {
  ipc.on('probe', () => fail('a refused message arrived'));
  const window = openPage('probe');
  const { args: [report] } = await next('page-report');
  for (const line of report) {
    console.log(`page ${line}`);
  }
  const contents = window.webContents;
  const frame = contents.mainFrame;
  const over = () => new Uint8Array(limit + 1);
  console.log(`main send ${attempt(() => contents.send('probe', over()))}`);
  console.log(`main frame send ${attempt(() => frame.send('probe', over()))}`);
  console.log(`main deep ${attempt(() =>
    contents.send('probe', nested(100000)))}`);
  console.log(`main getter ${attempt(() => contents.send('probe', refusing))}`);
  console.log(`main frame getter ${attempt(() =>
    frame.send('probe', refusing))}`);
  const echo = next('echo');
  contents.send('from-main', 'still here');
  console.log(`page heard ${(await echo).args[0]}`);
  ipc.removeAllListeners('probe');
  return window;
}

async function pendingCallsSettleWhenTheRendererGoes(window) {
  const contents = window.webContents;
  const ended = gone(contents);
  // The renderer spins in the first run, so neither call can be answered.
  const spinning = settled(contents.mainFrame.runScriptInWindow('for (;;) {}'));
  const snapshot = settled(
    contents.takeHeapSnapshot(path.join(os.tmpdir(),
      `message-limits-${process.pid}.heapsnapshot`)));
  process.kill(contents.getOSProcessId(), 'SIGKILL');
  console.log(`run ${await spinning}`);
  console.log(`snapshot ${await snapshot}`);
  console.log(`gone ${(await ended).reason}`);
  window.destroy();
}

async function receiversRefuseLoudly() {
  controls.setMaxFrameBytesForNewChildren(lowered);
  // The browser refuses what the page sends.
  const sending = openPage('send-over-lowered-limit');
  const refusedByBrowser = await gone(sending.webContents);
  console.log(`browser refused: ${refusedByBrowser.reason}`);
  sending.destroy();
  // The page refuses what the main script sends.
  const ready = next('ready');
  const receiving = openPage('wait');
  await ready;
  const ended = gone(receiving.webContents);
  console.log(`main send under the limit ${attempt(() =>
    receiving.webContents.send('from-main', new Uint8Array(2 * lowered)))}`);
  const refusedByPage = await ended;
  console.log(`page refused: ${refusedByPage.reason} ` +
    `${refusedByPage.exitCode}`);
  controls.setMaxFrameBytesForNewChildren(0);
  receiving.destroy();
}

app.whenReady().then(async () => {
  const window = await sendersRefuse();
  await pendingCallsSettleWhenTheRendererGoes(window);
  await receiversRefuseLoudly();
  app.quit();
}).catch((error) => fail(error.stack));
