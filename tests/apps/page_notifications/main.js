// Notifications of a page in a renderer child over the toast platform's
// controls: a reminder with the page's texts and icon, the same tag
// replacing the first, an activation reaching the page, a refusal showing
// nothing and firing the page's error, `close()` hiding the toast, a muted
// page's toast being silent, and untagged notifications of two
// documents kept apart, and a dismissal reaching the page. Prints each failed check and exits 1 when any failed.
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { app, ipc, WebPageWindow } = require('vireo');
const controls = process._linkedBinding('notification_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
let iconDir = null;
const finish = () => {
  if (iconDir) fs.rmSync(iconDir, { recursive: true, force: true });
  for (const failure of failures) console.error(`failed: ${failure}`);
  process.exit(failures.length ? 1 : 0);
};
setTimeout(() => {
  failures.push(`no answer from the page after: ${heard}`);
  finish();
}, 20000).unref();

// A 2x2 red PNG, written where the page can load it.
function writeIcon() {
  const chunk = (type, data) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.from([0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0]);
  const row = Buffer.from([0, 255, 0, 0, 255, 255, 0, 0, 255]);
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat([row, row]))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  iconDir = fs.mkdtempSync(path.join(os.tmpdir(), 'page-notifications-'));
  const file = path.join(iconDir, 'icon.png');
  fs.writeFileSync(file, png);
  return file;
}

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

const heard = [];
let waiting = null;
const next = (line) => new Promise((resolve) => {
  if (heard.includes(line)) return resolve(true);
  waiting = { line, resolve };
});
const methods = () => controls.journal().map((r) => r.method);

app.whenReady().then(async () => {
  const icon = writeIcon();
  ipc.on('icon', (event) => { event.returnValue = 'file://' + icon; });
  ipc.on('heard', (event, line) => {
    heard.push(line);
    if (waiting && waiting.line === line) {
      const { resolve } = waiting;
      waiting = null;
      resolve(true);
    }
  });
  const window = new WebPageWindow({
    webPreferences: { nodeIntegration: true, contextIsolation: false },
  });
  window.webContents.loadPage(
    'file://' + path.join(__dirname, 'pages', 'notify.html'), {});
  await next('ready function granted');
  const send = (step) => window.webContents.send('step', step);

  // An untagged notification kept through the rest, for the second document.
  send('keep');
  await next('show kept');
  const [kept] = controls.shownTags();

  // Require-interaction: a reminder with the page's texts and its icon.
  send('remind');
  await next('show first');
  const reminder = controls.journal().at(-1);
  check(`reminder shown: ${reminder.method}`, reminder.method === 'Show');
  check(`reminder toast: ${reminder.xml}`,
    reminder.xml.includes('scenario="reminder"') &&
    reminder.xml.includes('>Remind<') && reminder.xml.includes('>Body<') &&
    reminder.xml.includes('<image'));

  // The same tag: the first is hidden before the second shows, under the
  // same id, and the page hears no close of the first.
  const before = methods().length;
  send('again');
  await next('show second');
  check(`same tag: ${methods().slice(before)}`,
    JSON.stringify(methods().slice(before)) ===
    JSON.stringify(['Hide', 'Show']));
  const tags = controls.shownTags().filter((tag) => tag !== kept);
  check(`one toast of the tag: ${tags}`, tags.length === 1);

  // An activation reaches the page's object.
  controls.fireActivated(tags[0]);
  await next('click second true');

  // A refusing handler: no toast, the page's notification fires error and
  // its request is denied; the permission's state is the check's (granted
  // without a check handler).
  controls.refuseNotifications(true);
  const beforeRefusal = methods().length;
  send('refused');
  await next('asked refused');
  await next('error refused');
  await next('requested denied granted');
  check(`refused: ${methods().slice(beforeRefusal)}`,
    !methods().slice(beforeRefusal).includes('Show'));
  controls.refuseNotifications(false);

  // `close()` hides the toast and tells the page nothing more. (An
  // activated toast is gone already.)
  send('other');
  await next('show third');
  const beforeClose = methods().length;
  send('close');
  // The page's close went before its report, on the same channel.
  await next('closed third');
  check(`close: ${methods().slice(beforeClose)}`,
    methods().slice(beforeClose).includes('Hide'));
  check(`page heard: ${heard}`, JSON.stringify(heard) === JSON.stringify([
    'ready function granted', 'show kept', 'show first', 'show second',
    'click second true', 'asked refused', 'error refused',
    'requested denied granted', 'show third', 'closed third']));

  // A muted page's toasts make no sound; the page's others did.
  check(`sound before muting: ${reminder.xml}`, !reminder.xml.includes('silent'));
  window.webContents.setAudioMuted(true);
  send('muted');
  await next('show muted');
  const muted = controls.journal().at(-1);
  check(`muted toast: ${muted.method} ${muted.xml}`, muted.method === 'Show' &&
    muted.xml.includes('silent="true"') && muted.xml.includes('>Muted<'));
  window.webContents.setAudioMuted(false);

  // Untagged notifications of two documents of one origin are two toasts:
  // the first document's stays when the second shows its own, though both
  // were their documents' first.
  heard.length = 0;
  const tagsBefore = controls.shownTags();
  window.webContents.loadPage(
    'file://' + path.join(__dirname, 'pages', 'notify.html'), {});
  await next('ready function granted');
  const beforeSecond = methods().length;
  send('keep');
  await next('show kept');
  check(`two documents: ${methods().slice(beforeSecond)}`,
    JSON.stringify(methods().slice(beforeSecond)) === JSON.stringify(['Show']));
  const tagsAfter = controls.shownTags();
  check(`two toasts: ${tagsBefore} then ${tagsAfter}`,
    tagsAfter.includes(kept) && tagsAfter.length === tagsBefore.length + 1);

  // The user dismisses the second document's: its page hears the close.
  controls.fireDismissed(tagsAfter.find((tag) => !tagsBefore.includes(tag)));
  await next('close kept');
  check(`second document heard: ${heard}`, JSON.stringify(heard) ===
    JSON.stringify(['ready function granted', 'show kept', 'close kept']));
  finish();
});
