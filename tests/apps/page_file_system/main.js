// A page's file-system access through the real renderer: the pickers (the
// dialog answers what this script queues, only after a user's press), the
// handles reading and writing only what their origin was granted, the
// application's permission hooks and restricted-path event. Prints each
// failed check and exits 1 when any failed.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, ipc, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const testing = process._linkedBinding('dialog_test');
const controls = process._linkedBinding('app_testing');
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

const folder = fs.realpathSync(
  fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-file-system-')));
const write = (relative, bytes) => {
  const file = path.join(folder, relative);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
  return file;
};
const read = (relative) => fs.readFileSync(path.join(folder, relative), 'utf8');
const swapFiles = () => fs.readdirSync(folder, { recursive: true })
  .filter((name) => String(name).endsWith('.vswap'));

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
  await load(contents, 'fs.html');
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  const outcome = async () => {
    for (let i = 0; i < 300; ++i) {
      const value = await run('window.outcome');
      if (value) return value;
      await sleep(10);
    }
    return { error: 'no outcome' };
  };
  // `code` (an expression giving a promise) run on a user's press.
  const press = async (code) => {
    await run(`window.outcome = null; window.onPress = () => (${code}); 0`);
    contents.sendInputEvent({ type: 'mouseDown', x: 20, y: 20, button: 'left',
      clickCount: 1 });
    contents.sendInputEvent({ type: 'mouseUp', x: 20, y: 20, button: 'left',
      clickCount: 1 });
    return outcome();
  };
  // `code` run by the page on its own.
  const unasked = async (code) => {
    await run(`window.settle(${code}); 0`);
    return outcome();
  };
  const failed = (result) => result.error || 'resolved';

  // The application's hook hears each permission request.
  const requests = [];
  let grant = true;
  const ses = session.fromPartition('');
  ses.setPermissionRequestHandler((wc, permission, answer, details) => {
    requests.push({ same: wc === contents, permission,
      filePath: details.filePath, isDirectory: details.isDirectory,
      fileAccessType: details.fileAccessType });
    answer(grant);
  });

  // No press, no picker; nor a handle from a page's own constructor.
  expect('picker without activation',
    failed(await unasked('showOpenFilePicker()')), 'SecurityError');
  expect('handle constructor', failed(await unasked(
    'Promise.resolve().then(() => new FileSystemFileHandle())')), 'TypeError');
  testing.queueFileDialogAnswer('cancel');
  expect('cancelled picker', failed(await press('showOpenFilePicker()')),
    'AbortError');

  // An opened file: it reads, its write asks the application.
  const notes = write('notes.txt', 'first text');
  let records = testing.fileDialogRecords().length;
  testing.queueFileDialogAnswer('choose', [notes]);
  expect('open picker', await press(`showOpenFilePicker({ id: 'notes', types:
    [{ description: 'Texts', accept: { 'text/plain': ['.txt', '.md'] } }] })
    .then((list) => { window.handles.notes = list[0];
      return list.map(describe); })`),
  { ok: [{ kind: 'file', name: 'notes.txt', isFile: true,
    isDirectory: false }] });
  const openRecord = testing.fileDialogRecords()[records];
  expect('open dialog', openRecord && [openRecord.kind, openRecord.typeNames,
    openRecord.patterns, openRecord.owner === testing.windowHandle(window)],
  ['open', ['Texts', 'All Files'], ['*.txt;*.md', '*.*'], true]);
  expect('file reads', await unasked(`handles.notes.getFile().then(
    async (file) => [file.name, file.type, await file.text(),
      file instanceof File])`),
  { ok: ['notes.txt', 'text/plain', 'first text', true] });
  expect('states', await unasked(`Promise.all([
    handles.notes.queryPermission(), handles.notes.queryPermission({ mode:
    'readwrite' })])`), { ok: ['granted', 'prompt'] });
  expect('bad mode', failed(await unasked(
    "handles.notes.queryPermission({ mode: 'all' })")), 'TypeError');
  expect('request without activation', failed(await unasked(
    "handles.notes.requestPermission({ mode: 'readwrite' })")),
  'SecurityError');
  expect('writable without activation', failed(await unasked(
    'handles.notes.createWritable()')), 'NotAllowedError');
  expect('nothing asked yet', requests.length, 0);

  grant = false;
  expect('refused request', await press(
    "handles.notes.requestPermission({ mode: 'readwrite' })"),
  { ok: 'denied' });
  expect('asked with the file', requests, [{ same: true,
    permission: 'fileSystem', filePath: notes, isDirectory: false,
    fileAccessType: 'writable' }]);
  expect('refused writable', failed(await press(
    'handles.notes.createWritable()')), 'NotAllowedError');
  expect('refused file untouched', read('notes.txt'), 'first text');

  // A file the save picker gave: both grants; the write lands at close.
  grant = true;
  requests.length = 0;
  records = testing.fileDialogRecords().length;
  const saved = path.join(folder, 'saved.txt');
  testing.queueFileDialogAnswer('choose', [saved]);
  expect('save picker', await press(`showSaveFilePicker({ id: 'notes',
    suggestedName: '../../evil.txt' }).then((handle) => {
      window.handles.saved = handle; return describe(handle); })`),
  { ok: { kind: 'file', name: 'saved.txt', isFile: true,
    isDirectory: false } });
  const saveRecord = testing.fileDialogRecords()[records];
  expect('save dialog', saveRecord && [saveRecord.kind, saveRecord.fileName,
    saveRecord.folder], ['save', 'evil.txt', folder]);
  expect('saved file made', fs.existsSync(saved), true);
  expect('saved writes', await unasked(`(async () => {
    const stream = await handles.saved.createWritable();
    await stream.write('hello world');
    await stream.seek(0);
    await stream.write(new TextEncoder().encode('J'));
    await stream.write({ type: 'write', position: 11, data: new Blob(['!']) });
    await stream.truncate(12);
    window.before = await handles.saved.getFile().then((f) => f.text());
    await stream.close();
    return [window.before, await handles.saved.getFile().then((f) => f.text())];
  })()`), { ok: ['', 'Jello world!'] });
  expect('save asked nothing', requests.length, 0);
  expect('closed stream', failed(await unasked(`handles.saved.createWritable()
    .then(async (s) => { await s.abort(); return s.write('x'); })`)),
  'TypeError');
  expect('kept data', await unasked(`(async () => {
    const stream = await handles.saved.createWritable({ keepExistingData: true });
    await stream.seek(12);
    await stream.write(' more');
    await stream.close();
    return handles.saved.getFile().then((f) => f.text());
  })()`), { ok: 'Jello world! more' });
  expect('aborted write', await unasked(`(async () => {
    const stream = await handles.saved.createWritable();
    await stream.write('lost');
    await stream.abort();
    return handles.saved.getFile().then((f) => f.text());
  })()`), { ok: 'Jello world! more' });
  expect('no swap left', swapFiles(), []);

  // A denied grant stays denied while the page holds it.
  expect('denied stays', await press(
    "handles.notes.requestPermission({ mode: 'readwrite' })"), { ok: 'denied' });

  // The granted write: the application said yes.
  const other = write('other.txt', 'other text');
  testing.queueFileDialogAnswer('choose', [other]);
  await press('showOpenFilePicker().then((l) => { window.handles.other = l[0]; })');
  expect('granted request', await press(
    "handles.other.requestPermission({ mode: 'readwrite' })"),
  { ok: 'granted' });
  expect('granted write', await unasked(`handles.other.createWritable()
    .then(async (s) => { await s.write('second'); await s.close(); })`),
  { ok: null });
  expect('written', read('other.txt'), 'second');
  expect('same entry', await unasked(`Promise.all([
    handles.notes.isSameEntry(handles.notes),
    handles.notes.isSameEntry(handles.saved)])`), { ok: [true, false] });

  // A check handler decides each status question.
  const checks = [];
  ses.setPermissionCheckHandler((wc, permission, origin, details) => {
    checks.push([permission, details.filePath, details.isDirectory,
      details.fileAccessType]);
    return false;
  });
  expect('checked state', await unasked('handles.other.queryPermission()'),
    { ok: 'denied' });
  expect('checked read refused', failed(await unasked(
    'handles.other.getFile()')), 'NotAllowedError');
  expect('check details', checks[0], ['fileSystem', other, false, 'readable']);
  ses.setPermissionCheckHandler(null);
  expect('unchecked state', await unasked('handles.other.queryPermission()'),
    { ok: 'granted' });

  // A folder: read asked at once; its children read unasked; a link out
  // of it is neither listed nor reached.
  write('tree/a.txt', 'a text');
  write('tree/sub/b.txt', 'b text');
  const outside = write('outside.txt', 'outside');
  fs.symlinkSync(outside, path.join(folder, 'tree', 'escape'));
  requests.length = 0;
  records = testing.fileDialogRecords().length;
  testing.queueFileDialogAnswer('choose', [path.join(folder, 'tree')]);
  expect('directory picker', await press(`showDirectoryPicker({ id: 'notes' })
    .then((handle) => { window.handles.tree = handle; return describe(handle); })`),
  { ok: { kind: 'directory', name: 'tree', isFile: false,
    isDirectory: true } });
  const directoryRecord = testing.fileDialogRecords()[records];
  expect('folder remembered by id', directoryRecord && directoryRecord.folder,
    folder);
  expect('folder read asked', requests.map((r) => [r.filePath, r.isDirectory,
    r.fileAccessType]), [[path.join(folder, 'tree'), true, 'readable']]);
  expect('listing', await unasked('listOf(handles.tree)'),
    { ok: ['a.txt:file', 'sub:directory'] });
  expect('child reads', await unasked(`handles.tree.getDirectoryHandle('sub')
    .then((sub) => sub.getFileHandle('b.txt'))
    .then(async (b) => { window.handles.b = b; return (await b.getFile()).text(); })`),
  { ok: 'b text' });
  expect('resolve', await unasked(`Promise.all([handles.tree.resolve(handles.b),
    handles.tree.resolve(handles.notes)])`), { ok: [['sub', 'b.txt'], null] });
  const refusals = [
    ["getFileHandle('escape')", 'NotAllowedError'],
    ["getFileHandle('..')", 'TypeError'],
    ["getFileHandle('sub/b.txt')", 'TypeError'],
    ["getFileHandle('missing.txt')", 'NotFoundError'],
    ["getFileHandle('sub')", 'TypeMismatchError'],
    ["getDirectoryHandle('a.txt')", 'TypeMismatchError'],
    ["getFileHandle('new.txt', { create: true })", 'NotAllowedError'],
    ["removeEntry('a.txt')", 'NotAllowedError'],
  ];
  for (const [call, name] of refusals) {
    expect(call, failed(await unasked(`handles.tree.${call}`)), name);
  }
  expect('granted folder write', await press(
    "handles.tree.requestPermission({ mode: 'readwrite' })"), { ok: 'granted' });
  expect('created child', await unasked(`(async () => {
    const made = await handles.tree.getFileHandle('new.txt', { create: true });
    const stream = await made.createWritable();
    await stream.write('made');
    await stream.close();
    await handles.tree.getDirectoryHandle('deep', { create: true });
    return listOf(handles.tree);
  })()`), { ok: ['a.txt:file', 'deep:directory', 'new.txt:file',
    'sub:directory'] });
  expect('created bytes', read('tree/new.txt'), 'made');
  expect('not empty', failed(await unasked("handles.tree.removeEntry('sub')")),
    'InvalidModificationError');
  expect('removed', await unasked(`handles.tree.removeEntry('sub',
    { recursive: true }).then(() => handles.tree.removeEntry('escape'))
    .then(() => listOf(handles.tree))`),
  { ok: ['a.txt:file', 'deep:directory', 'new.txt:file'] });
  expect('link removed, not its target', fs.readFileSync(outside, 'utf8'),
    'outside');
  expect('removed handle', failed(await unasked('handles.b.getFile()')),
    'NotFoundError');
  // A file swapped for a link after its handle was given reaches nothing.
  fs.rmSync(path.join(folder, 'tree', 'a.txt'));
  await unasked("handles.tree.getFileHandle('a.txt', { create: true })" +
    '.then((h) => { window.handles.a = h; })');
  fs.rmSync(path.join(folder, 'tree', 'a.txt'));
  fs.symlinkSync(outside, path.join(folder, 'tree', 'a.txt'));
  expect('swapped for a link', failed(await unasked('handles.a.getFile()')),
    'NotAllowedError');

  // Moves and removals write: the entry, and the folder it goes to.
  expect('moved', await unasked(`(async () => {
    const made = await handles.tree.getFileHandle('new.txt');
    const deep = await handles.tree.getDirectoryHandle('deep');
    window.handles.made = made;
    window.handles.deep = deep;
    await made.move('renamed.txt');
    const renamed = made.name;
    await made.move(deep);
    await made.move(handles.tree, 'back.txt');
    return [renamed, made.name, await (await made.getFile()).text(),
      await listOf(handles.tree)];
  })()`), { ok: ['renamed.txt', 'back.txt', 'made',
    ['back.txt:file', 'deep:directory']] });
  expect('moved on disk', [read('tree/back.txt'),
    fs.existsSync(path.join(folder, 'tree', 'new.txt'))], ['made', false]);
  // The save picker's file is renamed in its folder, keeping its grant,
  // but replaces nothing there: the folder itself was never given.
  expect('renamed keeps grant', await unasked(`handles.saved.move('kept.txt')
    .then(() => Promise.all([handles.saved.name,
      handles.saved.queryPermission({ mode: 'readwrite' }),
      handles.saved.getFile().then((f) => f.text())]))`),
  { ok: ['kept.txt', 'granted', 'Jello world! more'] });
  const moveRefusals = [
    ["handles.saved.move('other.txt')", 'InvalidModificationError'],
    ["handles.saved.move('..')", 'TypeError'],
    ["handles.saved.move('a/b')", 'TypeError'],
    ["handles.saved.move('')", 'TypeError'],
    ['handles.saved.move()', 'TypeError'],
    ["handles.notes.move('moved.txt')", 'NotAllowedError'],
    ['handles.notes.move(handles.tree)', 'NotAllowedError'],
    ["handles.made.move(handles.tree, 'deep')", 'InvalidModificationError'],
    ['handles.tree.move(handles.deep)', 'InvalidModificationError'],
    ["handles.a.move('taken.txt')", 'NotAllowedError'],
    ['handles.a.remove()', 'NotAllowedError'],
    ['handles.notes.remove()', 'NotAllowedError'],
  ];
  for (const [call, name] of moveRefusals) {
    expect(call, failed(await unasked(call)), name);
  }
  expect('refused moves kept', [read('other.txt'), read('notes.txt'),
    fs.readFileSync(outside, 'utf8'), read('kept.txt')],
  ['second', 'first text', 'outside', 'Jello world! more']);
  expect('busy while written', await unasked(`(async () => {
    const stream = await handles.made.createWritable();
    const errors = [];
    for (const call of [() => handles.made.move('busy.txt'),
      () => handles.made.remove(), () => handles.tree.remove({ recursive: true })]) {
      await call().catch((error) => errors.push(error.name));
    }
    await stream.abort();
    return errors;
  })()`), { ok: ['NoModificationAllowedError', 'NoModificationAllowedError',
    'NoModificationAllowedError'] });
  write('tree/deep/inner/c.txt', 'c text');
  expect('removals', await unasked(`(async () => {
    await handles.made.remove();
    const errors = [await handles.made.getFile().catch((e) => e.name),
      await handles.deep.remove().catch((e) => e.name)];
    await handles.deep.remove({ recursive: true });
    return [errors, await listOf(handles.tree)];
  })()`), { ok: [['NotFoundError', 'InvalidModificationError'], []] });

  // A pick in a sensitive place asks the application.
  const blocked = '/etc/hostname';
  const viaLink = path.join(folder, 'etc-link');
  fs.symlinkSync('/etc', viaLink);
  const heard = [];
  let reply = null;
  const onRestricted = (event, details, callback) => {
    heard.push(details);
    reply(callback);
  };
  expect('no listener', failed(await (async () => {
    testing.queueFileDialogAnswer('choose', [blocked]);
    return press('showOpenFilePicker()');
  })()), 'AbortError');
  ses.on('file-system-access-restricted', onRestricted);
  const cases = [
    ['allow', (callback) => callback('allow'), 'ok'],
    ['deny', (callback) => callback('deny'), 'AbortError'],
    ['no answer given', (callback) => callback(), 'AbortError'],
    ['not a text', (callback) => callback(7), 'AbortError'],
  ];
  for (const [name, answer, result] of cases) {
    heard.length = 0;
    reply = answer;
    testing.queueFileDialogAnswer('choose', [path.join(viaLink, 'hostname')]);
    const got = await press('showOpenFilePicker().then((l) => l[0].name)');
    expect(`restricted ${name}`, got.ok ? 'ok' : got.error, result);
    expect(`restricted ${name} details`, heard, [{ origin: 'file://',
      isDirectory: false, path: path.join(viaLink, 'hostname') }]);
  }
  let second = null;
  reply = (callback) => {
    callback('deny');
    try {
      callback('allow');
    } catch (error) {
      second = error.name;
    }
  };
  testing.queueFileDialogAnswer('choose', [blocked]);
  await press('showOpenFilePicker()');
  expect('second answer', second, 'TypeError');
  reply = (callback) => callback('tryAgain');
  heard.length = 0;
  testing.queueFileDialogAnswer('choose', [blocked]);
  testing.queueFileDialogAnswer('choose', [notes]);
  expect('try again', await press(
    'showOpenFilePicker().then((l) => l[0].name)'), { ok: 'notes.txt' });
  expect('asked once', heard.length, 1);
  ses.off('file-system-access-restricted', onRestricted);

  // A file input shows its file's name, never its path; a script may only
  // clear it.
  testing.queueFileDialogAnswer('choose', [notes]);
  await press("document.getElementById('single').click()");
  const single = "document.getElementById('single')";
  for (let i = 0; i < 100 && !(await run(`${single}.files.length`)); ++i) {
    await sleep(20);
  }
  expect('input value', await run(`${single}.value`), 'C:\\fakepath\\notes.txt');
  expect('input value set', await run(`(() => {
    try { ${single}.value = 'x'; } catch (error) { return error.name; }
    return 'set';
  })()`), 'InvalidStateError');
  expect('input value cleared', await run(`(() => {
    ${single}.value = '';
    return [${single}.value, ${single}.files.length];
  })()`), ['', 0]);

  // A script hands an input the files of a DataTransfer.
  expect('files from a script', await run(`(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['made'], 'made.txt', { type: 'text/plain' }));
    transfer.items.add('words', 'text/plain');
    ${single}.files = transfer.files;
    let thrown = null;
    try { ${single}.files = {}; } catch (error) { thrown = error.name; }
    ${single}.files = null;
    return [${single}.files === transfer.files, ${single}.files.length,
      ${single}.files[0].name, ${single}.value, thrown, transfer.types,
      transfer.getData('text/plain')];
  })()`), [true, 1, 'made.txt', 'C:\\fakepath\\made.txt', 'TypeError',
    ['text/plain', 'Files'], 'words']);

  // Files dropped on the page: the drop's transfer reads them; a page that
  // does not take the drag gets no drop; a script's drag event carries none.
  const dropped = write('dropped.txt', 'dropped text');
  const listen = (accept) => run(`window.dropped = null;
    document.addEventListener('dragover', (e) => { if (${accept}) e.preventDefault(); },
      { once: true });
    document.addEventListener('drop', async (e) => {
      e.preventDefault();
      const transfer = e.dataTransfer;
      window.dropped = [transfer === e.dataTransfer, transfer.types,
        await Promise.all([...transfer.files].map(async (f) =>
          [f.name, f.type, f.size, await f.text()]))];
    }, { once: true }); 0`);
  const droppedNow = async () => {
    for (let i = 0; i < 100; ++i) {
      const value = await run('window.dropped');
      if (value) return value;
      await sleep(20);
    }
    return null;
  };
  await listen(true);
  controls.dropFiles(contents.id, 20, 20,
    [dropped, path.join(folder, 'tree'), path.join(folder, 'none.txt')]);
  expect('dropped files', await droppedNow(), [true, ['Files'],
    [['dropped.txt', 'text/plain', 12, 'dropped text']]]);
  await listen(false);
  controls.dropFiles(contents.id, 20, 20, [dropped]);
  await sleep(200);
  expect('drag not taken', await run('window.dropped'), null);
  expect('script drag event', await run(
    "new DragEvent('drop').dataTransfer"), null);

  // Dropped entries' handles: a folder is an item without a File, whose
  // handle reads only inside it and writes nothing unasked.
  write('dropbox/x.txt', 'x text');
  write('dropbox/sub/y.txt', 'y text');
  fs.symlinkSync(outside, path.join(folder, 'dropbox', 'out'));
  await run(`window.dropped = null; window.droppedItems = null;
    document.addEventListener('dragover', (e) => e.preventDefault(), { once: true });
    document.addEventListener('drop', async (e) => {
      const list = e.dataTransfer.items;
      const items = Array.from({ length: list.length }, (_, i) => list[i]);
      const got = await Promise.all(items.map((i) => i.getAsFileSystemHandle()));
      [window.handles.dropFile, window.handles.dropFolder] = got;
      window.droppedItems = [items.map((i) => [i.kind, i.type, !!i.getAsFile(),
        i instanceof DataTransferItem]), got.map(describe),
        e.dataTransfer.files.length];
    }, { once: true }); 0`);
  controls.dropFiles(contents.id, 20, 20,
    [dropped, path.join(folder, 'dropbox')]);
  let droppedItems = null;
  for (let i = 0; i < 100 && !droppedItems; ++i) {
    droppedItems = await run('window.droppedItems');
    if (!droppedItems) await sleep(20);
  }
  expect('dropped items', droppedItems, [
    [['file', 'text/plain', true, true], ['file', '', false, true]],
    [{ kind: 'file', name: 'dropped.txt', isFile: true, isDirectory: false },
      { kind: 'directory', name: 'dropbox', isFile: false,
        isDirectory: true }], 1]);
  expect('dropped folder', await unasked(`(async () => {
    const dir = handles.dropFolder;
    const y = await (await dir.getDirectoryHandle('sub')).getFileHandle('y.txt');
    return [await (await handles.dropFile.getFile()).text(), await listOf(dir),
      await (await y.getFile()).text(), await dir.queryPermission(),
      await dir.queryPermission({ mode: 'readwrite' }),
      await dir.getFileHandle('out').catch((e) => e.name),
      await dir.removeEntry('x.txt').catch((e) => e.name),
      await y.move('z.txt').catch((e) => e.name),
      await dir.resolve(handles.notes)];
  })()`), { ok: ['dropped text', ['sub:directory', 'x.txt:file'], 'y text',
    'granted', 'prompt', 'NotAllowedError', 'NotAllowedError',
    'NotAllowedError', null] });
  expect('dropped folder kept', read('dropbox/x.txt'), 'x text');
  expect('script items', await unasked(`(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['a'], 'a.txt'));
    transfer.items.add('words', 'text/plain');
    transfer.items.remove(0);
    const item = transfer.items[0];
    return Promise.all([transfer.items.length, transfer.items[1], item.kind,
      new Promise((resolve) => item.getAsString(resolve)),
      item.getAsFileSystemHandle(),
      new DataTransfer().items.add(new File([''], 'b')).getAsFileSystemHandle(),
      Promise.resolve().then(() => new DataTransferItem()).catch((e) => e.name)]);
  })()`), { ok: [1, null, 'string', 'words', null, null, 'TypeError'] });

  // A drop in a sensitive place asks the application as a pick does; only
  // "allow" gives the handles (there is nothing to pick again).
  const dropInto = async (paths) => {
    await run(`window.droppedItems = null;
      document.addEventListener('dragover', (e) => e.preventDefault(), { once: true });
      document.addEventListener('drop', async (e) => {
        const list = e.dataTransfer.items;
        const items = Array.from({ length: list.length }, (_, i) => list[i]);
        window.droppedItems = await Promise.all(items.map((i) =>
          i.getAsFileSystemHandle().then((h) => h.name, (e) => e.name)));
      }, { once: true }); 0`);
    controls.dropFiles(contents.id, 20, 20, paths);
    for (let i = 0; i < 100; ++i) {
      const got = await run('window.droppedItems');
      if (got) return got;
      await sleep(20);
    }
    return null;
  };
  const sensitiveDrop = [path.join(viaLink, 'hostname'), '/etc', dropped];
  const dropDetails = [
    { origin: 'file://', isDirectory: false, path: path.join(viaLink, 'hostname') },
    { origin: 'file://', isDirectory: true, path: '/etc' }];
  expect('restricted drop, no listener', await dropInto(sensitiveDrop),
    ['AbortError', 'AbortError', 'dropped.txt']);
  ses.on('file-system-access-restricted', onRestricted);
  for (const [answer, result] of [
    ['allow', ['hostname', 'etc', 'dropped.txt']],
    ['tryAgain', ['AbortError', 'AbortError', 'dropped.txt']],
    ['deny', ['AbortError', 'AbortError', 'dropped.txt']]]) {
    heard.length = 0;
    reply = (callback) => callback(answer);
    expect(`restricted drop ${answer}`, await dropInto(sensitiveDrop), result);
    expect(`restricted drop ${answer} details`,
      heard.sort((a, b) => a.path.localeCompare(b.path)),
      dropDetails.slice().sort((a, b) => a.path.localeCompare(b.path)));
  }
  ses.off('file-system-access-restricted', onRestricted);

  // A context-isolated preload's world has handle classes of its own over
  // the origin's grants: the folder granted in the other window is
  // granted there unasked.
  requests.length = 0;
  const isolated = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true, webPreferences: { contextIsolation: true,
      preload: path.join(__dirname, 'preload.js') } });
  await load(isolated.webContents, 'fs.html');
  const reported = new Promise((resolve) =>
    ipc.once('isolated-file-system', (event, report) => resolve(report)));
  testing.queueFileDialogAnswer('choose', [path.join(folder, 'tree')]);
  isolated.webContents.sendInputEvent({ type: 'mouseDown', x: 20, y: 20,
    button: 'left', clickCount: 1 });
  isolated.webContents.sendInputEvent({ type: 'mouseUp', x: 20, y: 20,
    button: 'left', clickCount: 1 });
  expect('isolated world', await reported, { name: 'tree',
    read: 'granted', write: 'granted', same: true, mainWorld: 'none' });
  expect('isolated world asked nothing', requests, []);
  isolated.destroy();

  // A writer left open when the document goes leaves no swap file.
  await unasked(`handles.other.createWritable().then((s) => s.write('gone'))`);
  expect('swap while open', swapFiles().length, 1);
  await load(contents, 'fs.html');
  for (let i = 0; i < 100 && swapFiles().length; ++i) await sleep(20);
  expect('swap removed', swapFiles(), []);
  expect('target kept', read('other.txt'), 'second');

  // A script's file in a form goes with its bytes.
  let posted = null;
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      posted = Buffer.concat(chunks).toString('latin1');
      res.end('<title>posted</title>');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  await run(`(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array([0, 255, 65])], 'made.bin',
      { type: 'application/x-made' }));
    document.getElementById('upload').files = transfer.files;
    const form = document.getElementById('form');
    form.action = 'http://127.0.0.1:${server.address().port}/post';
    form.submit();
    return 0;
  })()`);
  for (let i = 0; i < 200 && posted === null; ++i) await sleep(20);
  expect('posted file', posted && posted.includes('filename="made.bin"\r\n' +
    'Content-Type: application/x-made\r\n\r\n\u0000\u00ffA\r\n'), true);
  server.close();
  window.destroy();
}

app.whenReady().then(main).then(() => {
  fs.rmSync(folder, { recursive: true, force: true });
  for (const failure of failures) console.error('failed:', failure);
  app.exit(failures.length ? 1 : 0);
}, (error) => {
  for (const failure of failures) console.error('failed:', failure);
  console.error('failed:', error && error.stack);
  app.exit(1);
});
