// A signal that asks the process to end takes the quit road. The last
// argument names the signal the application sends itself once ready, or a
// case: "twice" sends a second SIGTERM while the first one's quit runs,
// "listener" handles SIGTERM itself, "busy" sends two while its script never
// returns.
const { app } = require('vireo');

const seen = [];
const last = process.argv[process.argv.length - 1];
app.on('before-quit', (event) => {
  seen.push('before-quit');
  if (last === 'twice') {
    console.log(seen.join(' '));
    event.preventDefault();
    process.kill(process.pid, 'SIGTERM');
  }
});
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', (event, exitCode) => seen.push(`quit:${exitCode}`));
process.on('exit', (code) => {
  seen.push(`exit:${code}`);
  console.log(seen.join(' '));
});
if (last === 'listener') {
  process.on('SIGTERM', (name) => {
    seen.push(`own:${name}`);
    app.quit();
  });
}

app.whenReady().then(() => {
  process.kill(process.pid, last.startsWith('SIG') ? last : 'SIGTERM');
  if (last === 'busy') {
    process.kill(process.pid, 'SIGTERM');
    for (;;) {
      // The first signal waits for a loop turn that never comes.
    }
  }
});
