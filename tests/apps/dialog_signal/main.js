// A quit signal while the main script waits in a blocking dialog: the
// dialog ends as cancelled, then the quit road runs. The last argument names
// the dialog: "box", "open", "save" or "error".
const { app, dialog } = require('vireo');
const { constants } = require('os');
const testing = process._linkedBinding('dialog_test');

const shows = {
  box: () => dialog.showMessageBoxSync({ buttons: ['A', 'B'], cancelId: 1 }),
  open: () => dialog.showOpenDialogSync({}),
  save: () => dialog.showSaveDialogSync({}),
  error: () => dialog.showErrorBox('Title', 'Text'),
};

const seen = [];
app.on('before-quit', () => seen.push('before-quit'));
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', (event, exitCode) => seen.push(`quit:${exitCode}`));
process.on('exit', (code) => {
  seen.push(`exit:${code}`);
  console.log(seen.join(' '));
});

app.whenReady().then(() => {
  testing.signalWhenDialogsOpen(1, constants.signals.SIGTERM);
  seen.push(`answer:${shows[process.argv.at(-1)]()}`);
});
