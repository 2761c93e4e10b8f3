// Checks the auto-update module, printing one line per check.
const { app, autoUpdater } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const EventEmitter = require('events');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

check('emitter', autoUpdater instanceof EventEmitter &&
  Object.getOwnPropertyNames(autoUpdater).length === 0 &&
  Object.getPrototypeOf(autoUpdater).constructor.name === 'AutoUpdater');

const events = [];
const record = (name) => autoUpdater.on(name, (...args) => {
  events.push([name, typeof args[0] === 'object' && args[0] !== null &&
    !(args[0] instanceof Error) ? 'event' : typeof args[0]]);
});
['checking-for-update', 'update-available', 'update-not-available',
  'before-quit-for-update'].forEach(record);
const errors = [];
autoUpdater.on('error', (error, message) => errors.push([error, message]));
let downloaded = null;
autoUpdater.on('update-downloaded', (...args) => { downloaded = args; });

async function main() {
  await app.whenReady();
  for (const what of ['checking', 'found', 'none']) {
    controls.reportUpdate(what);
  }
  check('events', same(events, [['checking-for-update', 'event'],
    ['update-available', 'event'], ['update-not-available', 'event']]));

  controls.reportUpdate('error');
  controls.reportUpdate('error-code');
  check('errors', errors.length === 2 && errors[0][0] instanceof Error &&
    errors[0][0].message === 'no network' && errors[0][1] === 'no network' &&
    errors[1][0].code === -7 && errors[1][0].domain === 'update.signature' &&
    errors[1][1] === 'bad signature');

  controls.reportUpdate('downloaded');
  check('downloaded', downloaded !== null && downloaded.length === 6 &&
    same(downloaded.slice(1, 3), ['notes', '2.0.0']) &&
    downloaded[3].getTime() === 1700000000000 &&
    downloaded[4] === 'https://updates.example/2.0.0' &&
    typeof downloaded[5] === 'function');
  const quitAndInstall = downloaded[5];

  events.length = 0;
  quitAndInstall('ignored');
  check('install-no-windows', same(events, [['before-quit-for-update', 'event']]));

  // With windows open: announced, windows closed, announced again once
  // the last has gone.
  events.length = 0;
  controls.openTestWindows(2);
  quitAndInstall();
  quitAndInstall();
  const announcedFirst = events.length;
  await nextTask();
  await nextTask();
  check('install-windows', announcedFirst === 2 &&
    controls.windowCount() === 0 && events.length === 3);

  // A later closing of windows is no install.
  events.length = 0;
  controls.openTestWindows(1);
  app.on('window-all-closed', () => {});
  await nextTask();
  check('observer-removed', events.length === 0);

  console.log(lines.join('\n'));
  app.quit();
}
main();
