// The power monitor from a main script, with the controls of the power
// stand-ins. A fixture of power supplies is made under the first argument.
// Prints each failed check and exits 1 when any failed.
const fs = require('fs');
const path = require('path');
const { app, powerMonitor } = require('vireo');
const binding = process._linkedBinding('power_monitor');
const controls = process._linkedBinding('power_monitor_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const thrown = (fn) => {
  try { fn(); } catch (e) { return e instanceof TypeError ? e.message : 'Error'; }
  return 'none';
};

function supplies(root, list) {
  fs.rmSync(root, { recursive: true, force: true });
  for (const [name, attributes] of Object.entries(list)) {
    fs.mkdirSync(path.join(root, name), { recursive: true });
    for (const [key, value] of Object.entries(attributes)) {
      fs.writeFileSync(path.join(root, name, key), `${value}\n`);
    }
  }
  controls.setPowerSupplyRoot(root);
}

app.whenReady().then(() => {
  const heard = [];
  const listen = (monitor, tag) => {
    for (const name of ['on-ac', 'on-battery', 'suspend', 'resume',
      'thermal-state-change', 'lock-screen', 'unlock-screen']) {
      monitor.on(name, (event, details) => heard.push(
        `${tag}:${name}${details ? ':' + JSON.stringify(details) : ''}`));
    }
  };
  const other = binding.createPowerMonitor();
  check('two-objects', other !== powerMonitor &&
    Object.getOwnPropertyNames(other).length === 0);
  listen(powerMonitor, 'a');
  listen(other, 'b');

  const cases = [
    [() => controls.fireBatteryStatus(1), 'a:on-battery|b:on-battery'],
    [() => controls.fireBatteryStatus(2), 'a:on-ac|b:on-ac'],
    [() => controls.fireBatteryStatus(0), ''],
    [() => controls.fireSuspend(), 'a:suspend|b:suspend'],
    [() => controls.fireResume(), 'a:resume|b:resume'],
    [() => controls.fireThermalState(3),
      'a:thermal-state-change:{"state":"serious"}|' +
      'b:thermal-state-change:{"state":"serious"}'],
  ];
  cases.forEach(([fire, expected], i) => {
    heard.length = 0;
    fire();
    check(`events-${i}`, heard.join('|') === expected);
  });
  let details;
  other.once('thermal-state-change', (event, d) => { details = d; });
  controls.fireThermalState(4);
  check('details-one-own', Object.getOwnPropertyNames(details).length === 1 &&
    details.state === 'critical' &&
    powerMonitor.getCurrentThermalState() === 'critical');

  const threshold = 'The idle threshold must be a whole number of seconds above 0';
  check('threshold', thrown(() => powerMonitor.getSystemIdleState(0)) === threshold &&
    thrown(() => powerMonitor.getSystemIdleState(-1)) === threshold &&
    thrown(() => powerMonitor.getSystemIdleState('x')) !== threshold &&
    thrown(() => powerMonitor.getSystemIdleState('x')) !== 'none');

  check('failed-query', powerMonitor.getSystemIdleTime() === 0 &&
    powerMonitor.getSystemIdleState(1) === 'active');
  controls.setLastInputTick(0xFFFFF000);
  controls.setTickCount(0x00000800);
  check('wrapped-idle-time', powerMonitor.getSystemIdleTime() === 6);
  check('idle-states', powerMonitor.getSystemIdleState(6) === 'idle' &&
    powerMonitor.getSystemIdleState(7) === 'active');
  controls.setSessionLocked(true);
  check('locked', powerMonitor.getSystemIdleState(1) === 'locked');
  controls.setSessionLocked(false);
  controls.setLastInputTick(0x00000800);
  check('just-now', powerMonitor.getSystemIdleTime() === 0);

  const root = path.join(process.argv[process.argv.length - 1], 'supplies');
  const batteryCases = [
    [{ AC: { type: 'Mains', online: 0 }, BAT0: { type: 'Battery', status: 'Discharging' } }, true],
    [{ AC: { type: 'Mains', online: 1 }, BAT0: { type: 'Battery', status: 'Discharging' } }, false],
    [{ BAT0: { type: 'Battery', status: 'Charging' } }, false],
    [{ USB: { type: 'USB_C', online: 1 }, BAT0: { type: 'Battery', status: 'Discharging' } }, false],
    [{}, false],
  ];
  batteryCases.forEach(([list, expected], i) => {
    supplies(root, list);
    check(`battery-${i}`, powerMonitor.isOnBatteryPower() === expected);
  });

  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
