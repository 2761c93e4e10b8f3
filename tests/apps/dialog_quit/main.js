// Quitting with a message box and a file dialog open ends the process at
// once with exit code 0; neither promise settles.
const { app, dialog } = require('vireo');
const testing = process._linkedBinding('dialog_test');

app.whenReady().then(() => {
  dialog.showMessageBox({ buttons: ['A'] }).then(() => process.exit(3));
  dialog.showOpenDialog({}).then(() => process.exit(4));
  if (!testing.waitForOpenDialogWindows(2)) {
    process.exit(2);
  }
  app.quit();
});
