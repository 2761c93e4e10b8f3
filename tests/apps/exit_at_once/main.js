// Ending at once: a window that refuses to close and a before-quit listener
// that prevents every quit hold up app.quit() but not app.exit().
const { app, BaseWindow } = require('vireo');

const seen = [];
app.on('before-quit', (event) => {
  seen.push('before-quit');
  event.preventDefault();
});
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', (event, exitCode) => {
  seen.push(`quit:${exitCode}`);
  console.log(seen.join(' '));
});
app.whenReady().then(() => {
  const window = new BaseWindow({ show: false });
  window.on('close', (event) => event.preventDefault());
  app.quit();
  process.exitCode = 4;
  const { exit } = app;
  exit();
});
