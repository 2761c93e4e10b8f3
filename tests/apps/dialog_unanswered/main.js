// Dialogs with nothing to show them on and no test control holding them
// answer at once as cancelled ones; the error box writes to standard error.
// Prints each failed check and exits 1 when any failed.
const assert = require('assert');
const { app, BaseWindow, dialog } = require('vireo');

const checks = {
  'a box answers its cancel id, or -1 without one'() {
    assert.strictEqual(
      dialog.showMessageBoxSync({ buttons: ['A', 'B', 'C'], cancelId: 2 }), 2);
    assert.strictEqual(dialog.showMessageBoxSync({ message: 'm' }), -1);
    const window = new BaseWindow();
    assert.strictEqual(
      dialog.showMessageBoxSync({ window, buttons: ['OK'], cancelId: 0 }), 0);
    window.destroy();
  },

  async 'a promise box resolves with its cancel id'() {
    assert.deepStrictEqual(
      await dialog.showMessageBox({ id: 3, buttons: ['A', 'B'], cancelId: 1 }),
      { response: 1, checkboxChecked: false });
    assert.deepStrictEqual(await dialog.showMessageBox({ message: 'm' }),
                           { response: -1, checkboxChecked: false });
  },

  async 'file dialogs answer cancelled with no paths'() {
    assert.strictEqual(dialog.showOpenDialogSync({ properties: 0x4 }),
                       undefined);
    assert.strictEqual(dialog.showSaveDialogSync({}), undefined);
    assert.deepStrictEqual(await dialog.showOpenDialog({}),
                           { canceled: true, filePaths: [] });
    assert.deepStrictEqual(await dialog.showSaveDialog({}),
                           { canceled: true, filePath: '' });
  },

  'the error box returns'() {
    assert.strictEqual(dialog.showErrorBox('Title', 'Text'), undefined);
    assert.strictEqual(dialog.showErrorBox('', 'Only text'), undefined);
  },
};

app.on('window-all-closed', () => {});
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
