// A window that prevents its close stops the quit; once it lets go, the
// next quit ends the application.
const { app, BaseWindow } = require('vireo');

const seen = [];
app.on('before-quit', () => seen.push('before-quit'));
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', (event, exitCode) => {
  seen.push(`quit:${exitCode}`);
  console.log(seen.join(' '));
});
app.whenReady().then(() => {
  const window = new BaseWindow();
  window.once('close', (event) => {
    seen.push('close-prevented');
    event.preventDefault();
  });
  window.on('closed', () => seen.push('closed'));
  app.quit();
  setTimeout(() => {
    seen.push(`open:${BaseWindow.getAllWindows().length}`);
    app.quit();
  }, 10);
});
