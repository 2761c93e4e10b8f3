// The application object's events in order; preventing the first
// before-quit keeps the application running until the second quit.
const { app } = require('vireo');

const seen = [];
app.on('will-finish-launching', () => seen.push('will-finish-launching'));
app.on('ready', (event, launchInfo) => seen.push(`ready:${typeof launchInfo}`));
let prevented = false;
app.on('before-quit', (event) => {
  seen.push('before-quit');
  if (!prevented) {
    prevented = true;
    event.preventDefault();
    setTimeout(() => app.quit(), 10);
  }
});
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', (event, exitCode) => {
  seen.push(`quit:${exitCode}`);
  console.log(seen.join(' '));
});
app.whenReady().then(() => app.quit());
