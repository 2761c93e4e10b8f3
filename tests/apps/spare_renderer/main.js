// Windows and the renderer the browser starts ahead of need: a window whose
// renderer would start with the spare's switches runs its page in the
// spare, one with other switches gets a fresh child, a spare's crash
// reaches no page, and with the spare off each page starts its own child.
// Prints "FAILED <name>: <why>" for each check that does not hold, and the
// renderers it saw ("RENDERERS <pids>") for the test to find gone after
// quit.
const fs = require('fs');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const spareOn = !process.env.VIREO_DISABLE_SPARE_RENDERER;
const page = 'file://' + path.join(__dirname, 'pages', 'tiny.html');
const failures = [];
const seen = new Set();
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The browser's live renderer children.
function renderers() {
  const pids = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (fields[0] === 'Z' || Number(fields[1]) !== process.pid) continue;
      const argv = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0');
      if (argv.includes('--type=renderer')) pids.push(Number(name));
    } catch {
      // Gone while we looked.
    }
  }
  pids.forEach((pid) => seen.add(pid));
  return pids.sort((a, b) => a - b);
}

// The one renderer not serving `windows`, once there is one.
async function spareBeside(windows) {
  const serving = windows.map((w) => w.webContents.getOSProcessId());
  for (let i = 0; i < 500; i++) {
    const others = renderers().filter((pid) => !serving.includes(pid));
    if (others.length === 1) return others[0];
    await sleep(10);
  }
  return 0;
}

async function open(webPreferences) {
  const window = new WebPageWindow({ show: false, webPreferences });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(page, {});
  });
  return window;
}

const answers = (window) =>
  window.webContents.mainFrame.runScriptInWindow('document.title');

const sandboxed = { sandbox: true, contextIsolation: true };
const withNode = { sandbox: false, nodeIntegration: true,
                   contextIsolation: false };

async function spareChecks() {
  const first = await open(sandboxed);
  const spare = await spareBeside([first]);
  expect('a spare starts after the first window loaded', spare > 0, true);
  const second = await open(sandboxed);
  expect('the second window runs in the spare',
         second.webContents.getOSProcessId(), spare);
  expect('the second window shows its page', await answers(second), 'tiny');

  // Another kind of page: a fresh child, and the next spare is of its kind.
  const next = await spareBeside([first, second]);
  const before = renderers();
  const third = await open(withNode);
  const thirdPid = third.webContents.getOSProcessId();
  expect('a page of other switches gets a fresh child',
         before.includes(thirdPid), false);
  expect('the fresh child is not the spare', thirdPid !== next, true);
  const spareOfNode = await spareBeside([first, second, third]);
  const fourth = await open(withNode);
  expect('a page of the new kind runs in its spare',
         fourth.webContents.getOSProcessId(), spareOfNode);
  expect('the node page runs with node',
         await fourth.webContents.mainFrame.runScriptInWindow(
           'typeof require'), 'function');

  // A spare that crashes takes no page with it.
  const windows = [first, second, third, fourth];
  const doomed = await spareBeside(windows);
  expect('a spare waits again', doomed > 0, true);
  process.kill(doomed, 'SIGSEGV');
  for (let i = 0; i < 500 && renderers().includes(doomed); i++) await sleep(10);
  expect('the crashed spare is gone', renderers().includes(doomed), false);
  for (const [i, window] of windows.entries()) {
    expect(`window ${i + 1} still answers`, await answers(window), 'tiny');
  }
  const fifth = await open(withNode);
  expect('a window after the crash loads', await answers(fifth), 'tiny');
  expect('it runs in a child of its own',
         windows.some((w) => w.webContents.getOSProcessId() ===
           fifth.webContents.getOSProcessId()), false);
}

async function noSpareChecks() {
  const first = await open(sandboxed);
  await sleep(300);
  expect('no spare waits', renderers(),
         [first.webContents.getOSProcessId()]);
  const before = renderers();
  const second = await open(sandboxed);
  expect('the second window gets a fresh child',
         before.includes(second.webContents.getOSProcessId()), false);
  expect('the second window shows its page', await answers(second), 'tiny');
}

app.whenReady().then(async () => {
  try {
    await (spareOn ? spareChecks() : noSpareChecks());
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  renderers();
  for (const failure of failures) console.log(`FAILED ${failure}`);
  console.log(`RENDERERS ${[...seen].join(' ')}`);
  console.log(failures.length ? 'some checks failed' : 'all checks passed');
  if (failures.length) process.exit(1);
  app.quit();
});
