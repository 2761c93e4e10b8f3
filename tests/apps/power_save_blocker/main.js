// The power-save blocker from a main script, with the device stand-in's
// wake-lock journal. Prints each failed check and exits 1 when any failed.
const { app, powerSaveBlocker } = require('vireo');
const records = process._linkedBinding('power_save_blocker_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const thrown = (fn) => {
  try { fn(); } catch (e) { return e instanceof TypeError ? 'TypeError' : 'Error'; }
  return 'none';
};
// Wake-lock messages arrive in later tasks: the journal once it holds
// `count` entries (or after many turns, as it is then).
const journal = async (count) => {
  for (let turn = 0; turn < 10000 && records.journal().length < count; ++turn) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  return records.journal().join('|');
};

app.whenReady().then(async () => {
  check('no-connection-before-start', records.providerConnections() === 0 &&
    records.journal().length === 0);
  check('refused-kinds', ['Prevent-app-suspension', 'prevent-display-sleep ',
    '', 0, undefined, {}].every((kind) =>
    thrown(() => powerSaveBlocker.start(kind)) === 'TypeError') &&
    thrown(() => powerSaveBlocker.stop('1')) === 'TypeError');
  check('still-no-connection', records.providerConnections() === 0);

  const first = powerSaveBlocker.start('prevent-app-suspension');
  check('first-id', first === 0 && powerSaveBlocker.isStarted(0));
  check('stop-first', powerSaveBlocker.stop(0) === true &&
    powerSaveBlocker.stop(0) === false && !powerSaveBlocker.isStarted(0));
  check('next-id', powerSaveBlocker.start('prevent-app-suspension') === 1);
  const second = powerSaveBlocker.start('prevent-app-suspension');
  check('made-request-cancel-request',
    await journal(4) === 'get 0 2 Vireo|request|cancel|request');

  const display = powerSaveBlocker.start('prevent-display-sleep');
  check('display-on-top', await journal(5) ===
    'get 0 2 Vireo|request|cancel|request|change-type 1');
  powerSaveBlocker.stop(display);
  check('display-stopped', (await journal(6)).endsWith('change-type 1|change-type 0'));
  // Stopping one of two keeps the request: a display blocker started then
  // only changes the type, with no second request.
  powerSaveBlocker.stop(1);
  const late = powerSaveBlocker.start('prevent-display-sleep');
  powerSaveBlocker.stop(late);
  powerSaveBlocker.stop(second);
  check('one-left-still-requested', await journal(9) ===
    'get 0 2 Vireo|request|cancel|request|change-type 1|change-type 0|' +
    'change-type 1|change-type 0|cancel');
  check('one-connection', records.providerConnections() === 1);

  // A first blocker of the display kind changes the type before requesting.
  const other = process._linkedBinding('power_save_blocker');
  check('same-module-object', other.powerSaveBlocker === powerSaveBlocker);
  check('ids-rise', powerSaveBlocker.start('prevent-display-sleep') === 5);
  check('display-first', (await journal(11)).endsWith('cancel|change-type 1|request'));
  check('wrong-receiver', thrown(() => powerSaveBlocker.stop.call({}, 5)) === 'TypeError');

  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
