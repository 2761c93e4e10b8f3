// Relaunches itself once: the new instance runs after the old one exited
// and gets exactly the arguments given.
const { app } = require('vireo');
const fs = require('fs');

const index = process.argv.indexOf('relaunched');
if (index >= 0) {
  const oldPid = process.argv[index + 1];
  let state = 'gone';
  try {
    // A parent that has not reaped it yet leaves a zombie.
    state = fs.readFileSync(`/proc/${oldPid}/stat`, 'utf8').split(' ')[2];
  } catch {}
  const ended = state === 'gone' || state === 'Z';
  console.log(`relaunched ${JSON.stringify(process.argv.slice(index))} ` +
    `old-ended=${ended}`);
  app.quit();
} else {
  console.log('relaunch', app.relaunch({
    args: [__dirname, 'relaunched', String(process.pid)],
  }));
  app.quit();
}
