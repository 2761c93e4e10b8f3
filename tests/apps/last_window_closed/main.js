// The last window closes while no quit is under way. The last argument says
// who decides: "default" (no listener: the application quits) or "listener"
// (a listener that quits a turn later, itself).
const { app, BaseWindow } = require('vireo');

const seen = [];
app.on('before-quit', () => seen.push('before-quit'));
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', (event, exitCode) => seen.push(`quit:${exitCode}`));
process.on('exit', (code) => {
  seen.push(`exit:${code}`);
  console.log(seen.join(' '));
});
if (process.argv.at(-1) === 'listener') {
  app.on('window-all-closed', () => {
    seen.push('window-all-closed');
    setImmediate(() => {
      seen.push('still-running');
      app.quit();
    });
  });
}

app.whenReady().then(() => {
  const first = new BaseWindow();
  const second = new BaseWindow();
  first.on('closed', () => {
    seen.push('closed:first');
    second.close();
  });
  second.on('closed', () => seen.push('closed:second'));
  first.close();
});
