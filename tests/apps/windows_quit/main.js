// A quit with two windows open: the first quit event, both windows closed,
// then the next quit events, and exit code 0.
const { app, BaseWindow } = require('vireo');

const seen = [];
app.on('before-quit', () => seen.push('before-quit'));
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', (event, exitCode) => {
  seen.push(`quit:${exitCode}`);
  console.log(seen.join(' '));
});
app.whenReady().then(() => {
  for (const name of ['a', 'b']) {
    const window = new BaseWindow({ title: name });
    // The first numbered objects of the process: ids 1 and 2.
    seen.push(`${name}:${window.id}`);
    window.on('closed', () => seen.push(`closed:${name}`));
  }
  app.quit();
});
