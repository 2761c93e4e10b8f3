// The dialog module from a main script, over the task-dialog and file-dialog
// stand-ins with queued answers. Prints each failed check and exits 1 when
// any failed.
const assert = require('assert');
const { app, BaseWindow, dialog } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const testing = process._linkedBinding('dialog_test');

const lastBox = () => testing.taskDialogRecords().at(-1);
// Waits until one more box than now has been made and told it exists.
const shownBox = (show) => {
  const count = testing.taskDialogRecords().length + 1;
  const box = show();
  assert.ok(testing.waitForCreatedTaskDialogs(count));
  return box;
};
const lastFileDialog = () => testing.fileDialogRecords().at(-1);
const errorOf = (call) => {
  try {
    call();
  } catch (error) {
    return error;
  }
  return null;
};

const checks = {
  'the modal box answers the chosen index'() {
    testing.queueTaskDialogOutcome('button', 101);
    assert.strictEqual(dialog.showMessageBoxSync({ buttons: ['A', 'B'] }), 1);
    testing.queueTaskDialogOutcome('escape');
    assert.strictEqual(dialog.showMessageBoxSync({ buttons: ['A'], cancelId: 4 }),
                       4);
    // Without a cancel id a box closed without a button answers -1.
    testing.queueTaskDialogOutcome('close');
    assert.strictEqual(dialog.showMessageBoxSync({ message: 'm' }), -1);
  },

  async 'the promise box resolves with the index and the checkbox'() {
    testing.queueTaskDialogOutcome('button', 100, true);
    const answer = await dialog.showMessageBox(
      { buttons: ['A', 'B'], checkboxLabel: 'again' });
    assert.deepStrictEqual(Object.keys(answer), ['response', 'checkboxChecked']);
    assert.deepStrictEqual(answer, { response: 0, checkboxChecked: true });
  },

  async 'a second box under one id closes the first'() {
    const first = shownBox(
      () => dialog.showMessageBox({ id: 7, buttons: ['A'], cancelId: 3 }));
    const second = shownBox(
      () => dialog.showMessageBox({ id: 7, buttons: ['A'], cancelId: 5 }));
    assert.deepStrictEqual(await first, { response: 3, checkboxChecked: false });
    assert.strictEqual(dialog.cancelMessageBox(7), undefined);
    assert.deepStrictEqual(await second, { response: 5, checkboxChecked: false });
  },

  'a parent that is no window gives no owner'() {
    for (const window of [5, 'x', {}]) {
      testing.queueTaskDialogOutcome('escape');
      dialog.showMessageBoxSync({ window, message: 'm' });
      assert.strictEqual(lastBox().parent, 0);
      assert.strictEqual(lastBox().flags, 0x1000008);
      testing.queueFileDialogAnswer('cancel');
      dialog.showSaveDialogSync({ window });
      assert.strictEqual(lastFileDialog().owner, 0);
    }
  },

  async 'a window parent owns the box and is disabled while it is open'() {
    const window = new BaseWindow();
    const handle = testing.windowHandle(window);
    assert.notStrictEqual(handle, 0);
    const box = shownBox(() => dialog.showMessageBox({ window, buttons: ['A'] }));
    assert.strictEqual(lastBox().parent, handle);
    assert.strictEqual(lastBox().flags, 0x1001018);
    assert.ok(testing.isOwnerDisabled(handle));
    testing.answerTaskDialog(lastBox().dialog, 'button', 100);
    assert.strictEqual((await box).response, 0);
    assert.ok(!testing.isOwnerDisabled(handle));
    window.destroy();
  },

  'the error box is captioned "Error"'() {
    testing.queueTaskDialogOutcome('escape');
    assert.strictEqual(dialog.showErrorBox('Title', 'Text'), undefined);
    assert.strictEqual(lastBox().title, 'Error');
    assert.strictEqual(lastBox().content, 'Text');
  },

  'a filter without a name gives the default filter'() {
    testing.queueFileDialogAnswer('cancel');
    dialog.showOpenDialogSync({ filters: [{ extensions: ['png'] }] });
    assert.deepStrictEqual(lastFileDialog().patterns, ['*.*']);
    assert.strictEqual(lastFileDialog().typeIndex, 0);
    testing.queueFileDialogAnswer('cancel');
    dialog.showOpenDialogSync({ filters: [{ name: 'I', extensions: ['png'] }] });
    assert.deepStrictEqual(lastFileDialog().patterns, ['*.png']);
  },

  'modal file dialogs answer paths or undefined'() {
    testing.queueFileDialogAnswer('cancel');
    assert.strictEqual(dialog.showOpenDialogSync({}), undefined);
    testing.queueFileDialogAnswer('choose', ['C:\\a.txt', 'C:\\b.txt']);
    assert.deepStrictEqual(dialog.showOpenDialogSync({ properties: 0x4 }),
                           ['C:\\a.txt', 'C:\\b.txt']);
    testing.queueFileDialogAnswer('fail');
    assert.strictEqual(dialog.showSaveDialogSync({}), undefined);
    testing.queueFileDialogAnswer('choose', ['C:\\s.txt']);
    assert.strictEqual(dialog.showSaveDialogSync({}), 'C:\\s.txt');
  },

  async 'promise file dialogs resolve with their results'() {
    testing.queueFileDialogAnswer('cancel');
    const saved = await dialog.showSaveDialog({});
    assert.deepStrictEqual(Object.keys(saved), ['canceled', 'filePath']);
    assert.deepStrictEqual(saved, { canceled: true, filePath: '' });
    testing.queueFileDialogAnswer('choose', ['C:\\o.txt']);
    assert.deepStrictEqual(await dialog.showOpenDialog({}),
                           { canceled: false, filePaths: ['C:\\o.txt'] });
    testing.queueFileDialogAnswer('cancel');
    assert.deepStrictEqual(await dialog.showOpenDialog({}),
                           { canceled: true, filePaths: [] });
  },

  async 'the about panel shows the options set last'() {
    const optionsError = errorOf(() => app.setAboutPanelOptions(5));
    assert.ok(optionsError instanceof TypeError);
    assert.match(optionsError.message, /^Argument 0 .*type number/);
    app.setAboutPanelOptions({ copyright: 'X' });
    app.setAboutPanelOptions({ credits: 'C' });
    const count = testing.taskDialogRecords().length + 1;
    testing.queueTaskDialogOutcome('button', 1);
    assert.strictEqual(app.showAboutPanel(), undefined);
    assert.ok(testing.waitForCreatedTaskDialogs(count));
    // The executable's product name and version, then the credits.
    const lines = lastBox().content.split('\r\n');
    assert.deepStrictEqual(lines.slice(1), [app.getVersion(), 'C', '']);
    assert.ok(lines[0].length > 0);
    assert.strictEqual(app.showEmojiPanel(), undefined);
  },

  async 'two promise dialogs are open at once, each on its own thread'() {
    const count = testing.fileDialogRecords().length;
    const open = dialog.showOpenDialog({});
    const save = dialog.showSaveDialog({});
    assert.ok(testing.waitForOpenDialogWindows(2));
    testing.queueFileDialogAnswer('cancel');
    testing.queueFileDialogAnswer('cancel');
    assert.strictEqual((await open).canceled, true);
    assert.strictEqual((await save).canceled, true);
    const [first, second] = testing.fileDialogRecords().slice(count);
    assert.notStrictEqual(first.thread, '');
    assert.notStrictEqual(second.thread, '');
    assert.notStrictEqual(first.thread, second.thread);
    // The modal ones run on the main thread.
    testing.queueFileDialogAnswer('cancel');
    dialog.showOpenDialogSync({});
    assert.strictEqual(lastFileDialog().thread, '');
  },

  'no options is a TypeError and shows nothing'() {
    const boxes = testing.taskDialogRecords().length;
    const files = testing.fileDialogRecords().length;
    for (const call of [() => dialog.showMessageBoxSync(),
      () => dialog.showMessageBox(5), () => dialog.showOpenDialogSync(),
      () => dialog.showSaveDialog('x'), () => dialog.cancelMessageBox('1'),
      () => dialog.showErrorBox('only one'),
      () => dialog.addCertificateToTrustStore(null, { data: 'x' }, '')]) {
      assert.ok(errorOf(call) instanceof TypeError);
    }
    assert.strictEqual(testing.taskDialogRecords().length, boxes);
    assert.strictEqual(testing.fileDialogRecords().length, files);
  },
};

app.whenReady().then(async () => {
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.error(`FAILED ${name}: ${error.stack}`);
    }
  }
  if (failed) process.exit(1);
  app.quit();
});
