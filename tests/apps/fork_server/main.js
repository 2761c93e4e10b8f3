// Renderers forked by the fork server (on when VIREO_RENDERER_FORK_SERVER
// is set): each window's page runs in a child
// of the browser's own (the browser waits for it and sees its exit), a
// crash of one reaches neither another page nor the server, and windows
// still open once the server itself is gone. Prints "FAILED <name>: <why>"
// for each check that does not hold, and the children it saw
// ("CHILDREN <pids>") for the test to find gone after quit.
const fs = require('fs');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const page = 'file://' + path.join(__dirname, 'pages', 'tiny.html');
const failures = [];
const seen = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (test) => {
  for (let i = 0; i < 500 && !test(); i++) await sleep(10);
};

// The browser's live children of a type, by their arguments.
function children(type) {
  const pids = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (fields[0] === 'Z' || Number(fields[1]) !== process.pid) continue;
      const argv = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0');
      if (argv.includes(`--type=${type}`)) pids.push(Number(name));
    } catch {
      // Gone while we looked.
    }
  }
  return pids;
}

async function open() {
  const window = new WebPageWindow({
    show: false, webPreferences: { sandbox: true, contextIsolation: true },
  });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(page, {});
  });
  return window;
}

const answers = (window) =>
  window.webContents.mainFrame.runScriptInWindow('document.title');

// With the fork server off, renderers start from the executable.
async function offChecks() {
  expect('no fork server runs', children('fork-server'), []);
  const window = await open();
  seen.push(window.webContents.getOSProcessId());
  expect('a window loads', await answers(window), 'tiny');
}

async function checks() {
  const servers = children('fork-server');
  expect('one fork server runs', servers.length, 1);
  const server = servers[0];
  seen.push(server);

  const first = await open();
  const second = await open();
  const [a, b] = [first, second].map((w) => w.webContents.getOSProcessId());
  seen.push(a, b);
  expect('each window has a renderer child of its own',
         a > 0 && b > 0 && a !== b && a !== server && b !== server, true);
  expect('both are the browser\'s renderer children',
         [a, b].every((pid) => children('renderer').includes(pid)), true);
  expect('the first window shows its page', await answers(first), 'tiny');
  expect('the second window shows its page', await answers(second), 'tiny');

  // A renderer's crash is seen, and touches nothing else.
  const gone = new Promise((resolve) => {
    first.webContents.once('render-process-gone', (event, details) =>
      resolve(details));
  });
  // (An abort: the sanitizer catches a segmentation fault and exits.)
  process.kill(a, 'SIGABRT');
  expect('the crash is seen', (await gone).reason, 'crashed');
  await until(() => !children('renderer').includes(a));
  expect('the crashed renderer is gone', children('renderer').includes(a),
         false);
  expect('the crashed window knows', first.webContents.isCrashed(), true);
  expect('the other window still answers', await answers(second), 'tiny');
  expect('the server still runs', children('fork-server'), [server]);
  const third = await open();
  expect('a window after the crash loads', await answers(third), 'tiny');
  seen.push(third.webContents.getOSProcessId());

  // Without the server, renderers start as launched children.
  process.kill(server, 'SIGKILL');
  await sleep(100);
  const fourth = await open();
  expect('a window after the server is gone loads', await answers(fourth),
         'tiny');
  seen.push(fourth.webContents.getOSProcessId());
  expect('the windows before it still answer',
         [await answers(second), await answers(third)], ['tiny', 'tiny']);
}

app.whenReady().then(async () => {
  try {
    await (process.env.VIREO_RENDERER_FORK_SERVER ? checks() : offChecks());
  } catch (error) {
    failures.push(`threw: ${error && error.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  console.log(`CHILDREN ${seen.join(' ')}`);
  app.quit();
});
