// File-system handles a page clones, posts and keeps, over two runs on one
// user-data directory (HANDLES_RUN "store", then "read"; HANDLES_FOLDER is
// the files' folder, kept between them). The first picks a file and a
// folder and sends their handles everywhere a page sends values, then
// keeps them in indexedDB; the second reads them back, asks for access
// again and reads the files as they are now. Another origin is handed the
// handles in both runs and can use none. Prints "FAILED <name>: <why>" for
// each check that does not hold and exits 1.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, session, webContents, WebPageWindow } = require('vireo');
const { WebContents } = webContents;
app.on('window-all-closed', () => {});

const testing = process._linkedBinding('dialog_test');
const run = process.env.HANDLES_RUN;
const folder = process.env.HANDLES_FOLDER;
const failures = [];
// Key order aside: objects come back from the page with keys of their own.
const canonical = (value) => JSON.stringify(value, (key, item) =>
  item && typeof item === 'object' && !Array.isArray(item)
    ? Object.fromEntries(Object.entries(item).sort()) : item);
const expect = (name, actual, expected) => {
  const a = canonical(actual);
  const e = canonical(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const file = (name) => path.join(folder, name);

async function main() {
  // Another origin: the same frame page served over loopback http.
  const server = http.createServer((request, response) => {
    response.setHeader('content-type', 'text/html');
    const name = request.url.endsWith('/handles.html') ? 'handles.html' : 'other.html';
    response.end(fs.readFileSync(path.join(__dirname, 'pages', name)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const otherUrl = `http://127.0.0.1:${server.address().port}/other.html`;

  const requests = [];
  session.fromPartition('').setPermissionRequestHandler(
    (contents, permission, answer, details) => {
      requests.push([permission, path.basename(details.filePath),
        details.fileAccessType]);
      answer(true);
    });
  const window = new WebPageWindow({ show: false, width: 400, height: 300,
    useContentSize: true });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'handles.html'), {});
  });
  const pageOf = (target) => async (code) => {
    await target.mainFrame.runScriptInWindow(`window.settle(${code}); 0`);
    for (let i = 0; i < 500; ++i) {
      const value = await target.mainFrame.runScriptInWindow('window.outcome');
      if (value) return value;
      await sleep(10);
    }
    return { error: 'no outcome' };
  };
  const page = pageOf(contents);
  // `code` run on a user's press.
  const press = async (code) => {
    await contents.mainFrame.runScriptInWindow(
      `window.outcome = null; window.onPress = () => (${code}); 0`);
    contents.sendInputEvent({ type: 'mouseDown', x: 20, y: 20, button: 'left',
      clickCount: 1 });
    contents.sendInputEvent({ type: 'mouseUp', x: 20, y: 20, button: 'left',
      clickCount: 1 });
    for (let i = 0; i < 500; ++i) {
      const value = await contents.mainFrame.runScriptInWindow('window.outcome');
      if (value) return value;
      await sleep(10);
    }
    return { error: 'no outcome' };
  };
  // The other origin is handed `handle` and answers what it made of it.
  const otherOrigin = (handle) => page(`frameOf(${JSON.stringify(otherUrl)})
    .then((frame) => ask(frame, { handle: ${handle} }))`);
  const refused = { ok: { isHandle: true, name: 'notes.txt',
    state: 'NotFoundError', text: 'NotFoundError' } };

  if (run === 'store') {
    fs.writeFileSync(file('notes.txt'), 'first words');
    fs.writeFileSync(file('gone.txt'), 'soon gone');
    fs.mkdirSync(file('box'));
    fs.writeFileSync(file('box/inside.txt'), 'inside');
    testing.queueFileDialogAnswer('choose', [file('notes.txt'), file('gone.txt')]);
    expect('picked', await press(`showOpenFilePicker({ multiple: true })
      .then(([notes, gone]) => { handles.notes = notes; handles.gone = gone;
        return [notes.name, gone.name]; })`), { ok: ['notes.txt', 'gone.txt'] });
    testing.queueFileDialogAnswer('choose', [file('box')]);
    expect('folder picked', await press(`showDirectoryPicker({ mode: 'readwrite' })
      .then((box) => { handles.box = box; return box.name; })`), { ok: 'box' });

    // A copy is a new handle of the same entry, with the grants the origin
    // holds for it; a value keeps one copy for one handle.
    expect('structured clone', await page(`(async () => {
      const { a, b, box } = structuredClone({ a: handles.notes,
        b: handles.notes, box: handles.box });
      const names = [];
      for await (const name of box.keys()) names.push(name);
      return [a instanceof FileSystemFileHandle, a !== handles.notes, a === b,
        a.name, await a.isSameEntry(handles.notes),
        await handles.notes.isSameEntry(a), await readHandle(a),
        box instanceof FileSystemDirectoryHandle, names];
    })()`), { ok: [true, true, true, 'notes.txt', true, true,
      [true, 'notes.txt', 'granted', 'first words'], true, ['inside.txt']] });
    expect('renamed then cloned', await page(`(async () => {
      const inside = await handles.box.getFileHandle('inside.txt');
      await inside.move('moved.txt');
      const copy = structuredClone(inside);
      return [copy.name, await copy.getFile().then((f) => f.text())];
    })()`), { ok: ['moved.txt', 'inside'] });
    expect('same-origin frame', await page(`ask(
      document.getElementById('same').contentWindow, { handle: handles.notes })`),
    { ok: { isHandle: true, name: 'notes.txt', state: 'granted',
      text: 'first words' } });
    expect('write granted', await press(
      "handles.notes.requestPermission({ mode: 'readwrite' })"), { ok: 'granted' });
    expect('worker', await page(`(async () => {
      const worker = new Worker('worker.js');
      const answer = await workerAnswer(worker, { handle: handles.notes,
        write: 'worker words', readOnly: handles.gone });
      const back = answer.back;
      delete answer.back;
      answer.backIsSame = await back.isSameEntry(handles.notes);
      answer.after = await handles.notes.getFile().then((f) => f.text());
      worker.terminate();
      return answer;
    })()`), { ok: { isHandle: true, name: 'notes.txt', state: 'granted',
      text: 'first words', pickers: 'undefined', wrote: 'written',
      refusals: ['SecurityError', 'NotAllowedError'],
      backIsSame: true, after: 'worker words' } });
    expect('other origin', await otherOrigin('handles.notes'), refused);
    // History state keeps a handle for its own document; the entry's
    // state handed to another session, or to another origin's page, opens
    // nothing.
    expect('history keeps', await page(`(async () => {
      history.replaceState({ handle: handles.notes }, '');
      history.pushState({ box: handles.box }, '', '#pushed');
      const pushed = history.state.box;
      const names = [];
      for await (const name of pushed.keys()) names.push(name);
      history.back();
      await new Promise((resolve) => addEventListener('popstate', resolve,
        { once: true }));
      return [names, await pushed.isSameEntry(handles.box),
        await readHandle(history.state.handle)];
    })()`), { ok: [['moved.txt'], true,
      [true, 'notes.txt', 'granted', 'worker words']] });
    const pageState = contents.getNavigationEntryForIndex(
      contents.getCurrentIndex()).pageState;
    expect('history state kept', typeof pageState, 'string');
    const handedOver = async (url, preferences) => {
      const other = new WebContents({ webPreferences: preferences });
      await new Promise((resolve) => {
        other.once('did-finish-load', resolve);
        other.restoreNavStack(0, [{ url, title: 'other', pageState }]);
      });
      const answer = await pageOf(other)(`history.state && history.state.handle
        ? Promise.all([history.state.handle instanceof FileSystemFileHandle,
          history.state.handle.name, errorName(history.state.handle.getFile()),
          errorName(history.state.handle.queryPermission())])
        : 'no state'`);
      other.destroy();
      return answer;
    };
    const handlesUrl = contents.getURL();
    expect('history in another session', await handedOver(handlesUrl,
      { partition: 'another' }),
    { ok: [true, 'notes.txt', 'NotFoundError', 'NotFoundError'] });
    expect('history of another origin', await handedOver(
      otherUrl.replace('other.html', 'handles.html'), {}),
    { ok: [true, 'notes.txt', 'NotFoundError', 'NotFoundError'] });
    expect('history in another page of the origin', await handedOver(handlesUrl,
      {}), { ok: [true, 'notes.txt', 'resolved', 'resolved'] });
    expect('kept', await page(`store('picked', { notes: handles.notes,
      gone: handles.gone, box: handles.box }).then(() => load('picked'))
      .then((kept) => kept.notes.isSameEntry(handles.notes))`), { ok: true });
  } else {
    // Between the runs the file changed and another went.
    fs.writeFileSync(file('notes.txt'), 'changed between runs');
    fs.rmSync(file('gone.txt'));
    expect('restored', await page(`load('picked').then(async (kept) => {
      window.handles = kept;
      return [kept.notes instanceof FileSystemFileHandle, kept.notes.name,
        kept.box instanceof FileSystemDirectoryHandle, kept.box.name,
        await kept.notes.queryPermission(),
        await kept.notes.queryPermission({ mode: 'readwrite' }),
        await errorName(kept.notes.getFile())];
    })`), { ok: [true, 'notes.txt', true, 'box', 'prompt', 'prompt',
      'NotAllowedError'] });
    expect('no request unasked', await page(
      'errorName(handles.notes.requestPermission())'), { ok: 'SecurityError' });
    expect('asked again', await press('handles.notes.requestPermission()'),
      { ok: 'granted' });
    expect('reads the file as it is', await page(`handles.notes.getFile()
      .then((f) => f.text())`), { ok: 'changed between runs' });
    expect('folder asked', await press(`handles.box.requestPermission()
      .then(async (state) => [state, await handles.box.getFileHandle(
        'moved.txt').then((h) => h.getFile()).then((f) => f.text())])`),
    { ok: ['granted', 'inside'] });
    expect('removed file', await press(`handles.gone.requestPermission()
      .then(async (state) => [state, await errorName(handles.gone.getFile())])`),
    { ok: ['granted', 'NotFoundError'] });
    expect('asked with the paths', requests, [
      ['fileSystem', 'notes.txt', 'readable'], ['fileSystem', 'box', 'readable'],
      ['fileSystem', 'gone.txt', 'readable']]);
    expect('restored is the same entry', await page(`(async () => {
      const fresh = await load('picked');
      return [await fresh.notes.isSameEntry(handles.notes),
        await fresh.notes.isSameEntry(fresh.gone), await fresh.notes.queryPermission()];
    })()`), { ok: [true, false, 'granted'] });
    expect('other origin', await otherOrigin('handles.notes'), refused);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  server.close();
  window.destroy();
  app.exit(failures.length ? 1 : 0);
}
app.whenReady().then(main).catch((error) => {
  console.log(`FAILED ${error.stack}`);
  app.exit(1);
});
