// The session's lock and unlock reach every power monitor as events, from
// posted tasks, never inside the window procedure. Prints each failed check
// and exits 1 when any failed.
const { app, powerMonitor } = require('vireo');
const binding = process._linkedBinding('power_monitor');
const controls = process._linkedBinding('power_monitor_test');
const { afterPostedTasks } = process._linkedBinding('desktop_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };

app.whenReady().then(async () => {
  const heard = [];
  // A second monitor registers no second class and stops nothing.
  const second = binding.createPowerMonitor();
  for (const [tag, monitor] of [['a', powerMonitor], ['b', second]]) {
    for (const name of ['lock-screen', 'unlock-screen']) {
      monitor.on(name, (event) => heard.push(
        `${tag}:${name}:${typeof event.preventDefault}:` +
        `${controls.dispatchDepth()}`));
    }
  }
  // Every message gets the default handling, and its answer.
  controls.setDefWindowProcResult(0x2B1, 42);
  const both = (name) => [`a:${name}:function:0`, `b:${name}:function:0`];
  const cases = [
    ['lock', 7, 1, both('lock-screen')],
    ['unlock', 8, 1, both('unlock-screen')],
    ['another session', 7, 2, []],
    ['logon', 5, 1, []],
    ['unknown session id', 8, 2, both('unlock-screen'), -1],
  ];
  for (const [name, code, session, expected, processSession] of cases) {
    controls.setProcessSessionId(processSession ?? 1);
    heard.length = 0;
    const results = controls.deliverSessionChange(code, session);
    check(`${name}: answers ${results}`,
      results.length === 2 && results.every((r) => r === 42));
    check(`${name}: nothing inside dispatch`, heard.length === 0);
    await afterPostedTasks();
    check(`${name}: heard ${heard}`,
      JSON.stringify(heard) === JSON.stringify(expected));
  }
  for (const failure of failures) console.error(`failed: ${failure}`);
  if (failures.length) process.exit(1);
  app.quit();
});
