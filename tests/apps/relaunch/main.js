// Relaunches itself once, with the arguments it was given and more, as an
// application passes process.argv.slice(1) on: the new instance runs after
// the old one exited and its own arguments are exactly those given, empty
// ones, blanks, quotes and a second separator included.
const { app } = require('vireo');
const fs = require('fs');

const args = process.argv.slice(2);
if (args[0] === 'relaunched') {
  const oldPid = args[1];
  let state = 'gone';
  try {
    // A parent that has not reaped it yet leaves a zombie.
    state = fs.readFileSync(`/proc/${oldPid}/stat`, 'utf8').split(' ')[2];
  } catch {}
  const ended = state === 'gone' || state === 'Z';
  console.log(`relaunched ${JSON.stringify(args.slice(2))} old-ended=${ended}`);
  // The test waits for this process and the one that started it to end.
  console.log(`pids ${process.pid} ${process.ppid}`);
  app.quit();
} else {
  console.log('relaunch', app.relaunch({
    args: [...process.argv.slice(1), 'relaunched', String(process.pid),
           '', 'two words', 'tab\there', 'say "hi"', 'tail\\', '---', '--x=y'],
  }));
  app.quit();
}
