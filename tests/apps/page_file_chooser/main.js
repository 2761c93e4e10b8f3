// A page's file inputs through the real renderer: a press on the page
// opens the chooser (the dialog answers what this script queues), the page
// reads what was chosen and nothing else. Prints each failed check and
// exits 1 when any failed.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, webContents, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const testing = process._linkedBinding('dialog_test');
const failures = [];
// Key order aside: objects come back from the page with theirs.
const canonical = (value) => JSON.stringify(value, (key, item) =>
  item && typeof item === 'object' && !Array.isArray(item)
    ? Object.fromEntries(Object.entries(item).sort()) : item);
const expect = (name, actual, expected) => {
  const a = canonical(actual);
  const e = canonical(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const FOS_PICKFOLDERS = 0x20;
const FOS_ALLOWMULTISELECT = 0x200;

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-chooser-'));
const write = (relative, bytes) => {
  const file = path.join(folder, relative);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
  return file;
};

function load(contents, name) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', name), {});
  });
}

async function main() {
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true });
  const contents = window.webContents;
  await load(contents, 'chooser.html');
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  // A user's press on the pad, which runs `action` in the page.
  const press = async (action) => {
    await run(`window.onPress = () => { ${action}; }; 0`);
    contents.sendInputEvent({ type: 'mouseDown', x: 20, y: 20, button: 'left',
      clickCount: 1 });
    contents.sendInputEvent({ type: 'mouseUp', x: 20, y: 20, button: 'left',
      clickCount: 1 });
  };
  const heard = async (count) => {
    for (let i = 0; i < 200; ++i) {
      const list = await run('window.heard');
      if (list.length >= count) return list;
      await sleep(20);
    }
    return run('window.heard');
  };
  const clearHeard = () => run('window.heard = []; 0');

  // One file, with accepted types: the dialog's filters, owner and kind.
  const text = 'chosen text \u00e9';
  const single = write('one.txt', text);
  const records = testing.fileDialogRecords().length;
  testing.queueFileDialogAnswer('choose', [single]);
  await press("document.getElementById('single').click()");
  expect('single events', await heard(2), ['single:input', 'single:change']);
  const record = testing.fileDialogRecords()[records];
  expect('single dialog', record && [record.kind,
    (record.options & (FOS_PICKFOLDERS | FOS_ALLOWMULTISELECT)),
    record.typeNames, record.patterns, record.typeIndex],
  ['open', 0, ['Custom Files', 'All Files'], ['*.JPG;*.png', '*.*'], 1]);
  expect('single owner', record && record.owner, testing.windowHandle(window));
  const described = await run("describe('single')");
  const stat = fs.statSync(single);
  expect('single files', described, { length: 1, same: true, isList: true,
    isFile: true, list: [{ name: 'one.txt', size: Buffer.byteLength(text),
      type: 'text/plain', lastModified: Math.floor(stat.mtimeMs),
      relative: '', text }] });
  expect('reader', await run("readWithReader('single')"), text);
  const binary = write('bytes.bin', Buffer.from([0, 1, 254, 255, 10]));
  await clearHeard();
  testing.queueFileDialogAnswer('choose', [binary]);
  await press("document.getElementById('single').click()");
  await heard(2);
  expect('array buffer', await run("bytesOf('single')"), [0, 1, 254, 255, 10]);

  // Several files.
  await clearHeard();
  const second = write('two.png', 'png bytes');
  testing.queueFileDialogAnswer('choose', [single, second]);
  await press("document.getElementById('many').click()");
  await heard(2);
  const many = testing.fileDialogRecords().at(-1);
  expect('multiple option', (many.options & FOS_ALLOWMULTISELECT) !== 0, true);
  expect('multiple files', (await run("describe('many')")).list
    .map((file) => [file.name, file.type, file.text]),
  [['one.txt', 'text/plain', text], ['two.png', 'image/png', 'png bytes']]);

  // A folder: its files at every depth with their paths below it, no
  // folders.
  await clearHeard();
  const tree = path.join(folder, 'tree');
  write('tree/a.txt', 'a');
  write('tree/sub/b.txt', 'bb');
  write('tree/sub/deeper/c.txt', 'ccc');
  testing.queueFileDialogAnswer('choose', [tree]);
  await press("document.getElementById('folder').click()");
  await heard(2);
  expect('folder option',
    (testing.fileDialogRecords().at(-1).options & FOS_PICKFOLDERS) !== 0, true);
  expect('folder files', (await run("describe('folder')")).list
    .map((file) => [file.relative, file.name, file.text]).sort(),
  [['tree/a.txt', 'a.txt', 'a'], ['tree/sub/b.txt', 'b.txt', 'bb'],
    ['tree/sub/deeper/c.txt', 'c.txt', 'ccc']]);

  // Cancelled: one cancel event, the files stay.
  await clearHeard();
  testing.queueFileDialogAnswer('cancel');
  await press("document.getElementById('many').click()");
  expect('cancel events', await heard(1), ['many:cancel']);
  await sleep(100);
  expect('cancel once', await run('window.heard'), ['many:cancel']);
  expect('kept files', (await run("describe('many')")).length, 2);

  // A page without a window gets no dialog: its chooser answers cancel.
  {
    const windowless = new webContents.WebContents({});
    await load(windowless, 'chooser.html');
    const there = (code) => windowless.mainFrame.runScriptInWindow(code);
    const count = testing.fileDialogRecords().length;
    await there("window.onPress = () => { document.getElementById('single').click(); }; 0");
    for (const type of ['mouseDown', 'mouseUp']) {
      windowless.sendInputEvent({ type, x: 20, y: 20, button: 'left', clickCount: 1 });
    }
    let events = [];
    for (let i = 0; i < 200 && !events.length; ++i) {
      await sleep(20);
      events = await there('window.heard');
    }
    expect('no window', [testing.fileDialogRecords().length - count, events,
      (await there("describe('single')")).length], [0, ['single:cancel'], 0]);
    windowless.destroy();
  }

  // A page's own click, without the user's input, opens nothing.
  await clearHeard();
  const before = testing.fileDialogRecords().length;
  await run("document.getElementById('single').click(); 0");
  await sleep(300);
  expect('no activation', [testing.fileDialogRecords().length,
    await run('window.heard')], [before, []]);

  // A chosen file removed before the page reads it cannot be read.
  await clearHeard();
  const gone = write('gone.txt', 'gone');
  testing.queueFileDialogAnswer('choose', [gone]);
  await press("document.getElementById('single').click()");
  await heard(2);
  fs.unlinkSync(gone);
  expect('removed file', await run(
    "document.getElementById('single').files[0].text().then(() => 'read', " +
    "(error) => error.name)"), 'NotReadableError');

  // A hostile page that steals the list's maker of Files gets a File of a
  // path nobody chose, which the browser refuses to read.
  const secret = write('secret.txt', 'not for the page');
  await clearHeard();
  testing.queueFileDialogAnswer('choose', [single]);
  await run(`window.stolen = null; const from = Array.from;
    Array.from = function (items, map) {
      if (map) window.stolen = map;
      return from.call(this, items, map);
    }; 0`);
  await press("document.getElementById('single').click()");
  await heard(2);
  expect('stolen read', await run(`(() => {
    document.getElementById('single').files;
    if (!window.stolen) return 'nothing stolen';
    const file = window.stolen({ path: ${JSON.stringify(secret)},
      name: 'secret.txt', size: 16 });
    return file.text().then(() => 'read', (error) => error.name);
  })()`), 'NotReadableError');

  // A form posts its chosen files' bytes, each part named and typed.
  const posted = new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      const chunks = [];
      req.on('data', (chunk) => chunks.push(chunk));
      req.on('end', () => {
        res.end('<title>posted</title>');
        server.close();
        resolve({ type: req.headers['content-type'], body: Buffer.concat(chunks) });
      });
    });
    server.listen(0, '127.0.0.1', () => {
      run(`document.getElementById('form').action = ` +
        `'http://127.0.0.1:${server.address().port}/upload'; 0`);
    });
  });
  const binaryBytes = Buffer.from([0, 1, 254, 255, 10, 13, 0x80]);
  fs.writeFileSync(binary, binaryBytes);
  await clearHeard();
  testing.queueFileDialogAnswer('choose', [single, binary]);
  await press("document.getElementById('upload').click()");
  await heard(2);
  await sleep(100);
  await run("document.getElementById('form').submit(); 0");
  const { type, body } = await posted;
  const boundary = /boundary=(.*)$/.exec(type || '');
  expect('form type', !!boundary, true);
  if (boundary) {
    const part = (header, bytes) => Buffer.concat([
      Buffer.from(`--${boundary[1]}\r\nContent-Disposition: form-data; ${header}\r\n`),
      Buffer.from(bytes), Buffer.from('\r\n')]);
    expect('form body', body.toString('base64'), Buffer.concat([
      part('name="note"\r\n', 'hi'),
      part('name="doc"; filename="one.txt"\r\nContent-Type: text/plain\r\n',
        Buffer.from(text)),
      part('name="doc"; filename="bytes.bin"\r\nContent-Type: ' +
        'application/octet-stream\r\n', binaryBytes),
      Buffer.from(`--${boundary[1]}--\r\n`)]).toString('base64'));
  }

  window.destroy();
}

// The path behind a chosen file, for a page with Node: the chooser's files
// only; another blob gives "", anything else a TypeError.
async function pathChecks() {
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true, webPreferences: { nodeIntegration: true,
      contextIsolation: false, sandbox: false } });
  const contents = window.webContents;
  await load(contents, 'chooser.html');
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  const chosen = write('path.txt', 'path');
  testing.queueFileDialogAnswer('choose', [chosen]);
  await run('window.onPress = () => document.getElementById("single").click(); 0');
  contents.sendInputEvent({ type: 'mouseDown', x: 20, y: 20, button: 'left',
    clickCount: 1 });
  contents.sendInputEvent({ type: 'mouseUp', x: 20, y: 20, button: 'left',
    clickCount: 1 });
  for (let i = 0; i < 200; ++i) {
    if (await run('document.getElementById("single").files.length')) break;
    await sleep(20);
  }
  expect('file paths', await run(`(() => {
    const { getPathForFile } = require('vireo').fileUtils;
    const thrown = (value) => {
      try { getPathForFile(value); return 'nothing'; } catch (e) {
        return [e.constructor.name, e.message.length];
      }
    };
    // Node's Blob is this window's global here: the page's own classes are
    // the chosen file's.
    const file = document.getElementById('single').files[0];
    const PageFile = file.constructor;
    const PageBlob = Object.getPrototypeOf(PageFile.prototype).constructor;
    return [getPathForFile(file), getPathForFile(new PageBlob(['x'])),
      getPathForFile(new PageFile(['x'], 'x')),
      thrown({}), thrown('x'), thrown(undefined)];
  })()`), [chosen, '', '', ['TypeError', 73], ['TypeError', 73],
    ['TypeError', 73]]);
  window.destroy();
}

app.whenReady().then(main).then(pathChecks).then(() => {
  fs.rmSync(folder, { recursive: true, force: true });
  for (const failure of failures) console.error('failed:', failure);
  app.exit(failures.length ? 1 : 0);
}, (error) => {
  console.error('failed:', error && error.stack);
  app.exit(1);
});
