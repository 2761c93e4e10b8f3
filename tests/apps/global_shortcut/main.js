// Checks the global shortcut module, printing one line per check.
const { app, globalShortcut } = require('vireo');
const controls = process._linkedBinding('global_shortcut_test');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const kNotReady = 'globalShortcut can be used only once the app is ready';

function thrown(fn) {
  try {
    fn();
  } catch (error) {
    return error;
  }
  return null;
}

// Before ready: registering throws, the query answers false.
const early = thrown(() => globalShortcut.register('Ctrl+A', () => {}));
check('before-ready', early instanceof Error &&
  !(early instanceof TypeError) && early.message === kNotReady &&
  early.message.length === 53 &&
  globalShortcut.isRegistered('Ctrl+A') === false &&
  thrown(() => globalShortcut.unregisterAll()).message === kNotReady);

async function main() {
  await app.whenReady();
  controls.takeJournal();

  // A list whose third key is held elsewhere: the first two let go in turn.
  controls.holdElsewhere('Ctrl+C', true);
  const calls = [];
  check('list-refused',
    globalShortcut.registerAll(['Ctrl+A', 'Ctrl+B', 'Ctrl+C'],
      () => calls.push('list')) === false &&
    !globalShortcut.isRegistered('Ctrl+A') &&
    !globalShortcut.isRegistered('Ctrl+B') &&
    same(controls.takeJournal(), [
      'hotkeys.register(Ctrl+A)', 'hotkeys.register(Ctrl+B)',
      'hotkeys.register(Ctrl+C)', 'hotkeys.unregister(Ctrl+A)',
      'hotkeys.unregister(Ctrl+B)']));

  check('empty-list', globalShortcut.registerAll([], () => {}) === true &&
    same(controls.takeJournal(), []));

  const bad = thrown(() => globalShortcut.registerAll(['Ctrl+A', 5],
    () => {}));
  const notFunction = thrown(() => globalShortcut.register('Ctrl+A', 1));
  check('bad-element', bad instanceof TypeError &&
    /^Argument 0 /.test(bad.message) && notFunction instanceof TypeError &&
    /^Argument 1 /.test(notFunction.message) &&
    !globalShortcut.isRegistered('Ctrl+A') &&
    same(controls.takeJournal(), []));

  globalShortcut.unregister('Ctrl+Q');
  globalShortcut.unregisterAll();
  check('unregister-unknown',
    same(controls.takeJournal(), ['hotkeys.unregisterAll()']));

  // A press calls the callback with no arguments and itself as `this`.
  let seen = null;
  function onPress(...args) {
    seen = { args, self: this === onPress };
  }
  check('press', globalShortcut.register('Shift+F5', onPress) &&
    globalShortcut.isRegistered('shift + f5') &&
    controls.press('Shift+F5') && same(seen, { args: [], self: true }));

  // A press queued before the unregister runs nothing when it arrives.
  seen = null;
  controls.queuePress('Shift+F5');
  globalShortcut.unregister('Shift+F5');
  controls.deliverQueuedPresses();
  check('late-press', seen === null && !controls.isHeld('Shift+F5'));

  // "A" re-registered in a failed list keeps its earlier callback.
  globalShortcut.register('A', () => calls.push('first'));
  check('restored', globalShortcut.registerAll(['A', 'A', 'Ctrl+C'],
    () => calls.push('list')) === false &&
    globalShortcut.isRegistered('A') && controls.isHeld('A') &&
    controls.press('A') && same(calls, ['first']));

  // A callback that unregisters its own key finishes its run.
  let ran = 0;
  globalShortcut.register('Ctrl+U', () => {
    globalShortcut.unregister('Ctrl+U');
    ran += 1;
  });
  controls.press('Ctrl+U');
  check('self-unregister', ran === 1 && !globalShortcut.isRegistered('Ctrl+U'));

  // Without a listener nothing registers.
  controls.setListenerAbsent(true);
  check('no-listener', globalShortcut.register('Ctrl+L', () => {}) === false);
  controls.setListenerAbsent(false);

  globalShortcut.unregisterAll();
  check('unregister-all', !globalShortcut.isRegistered('A') &&
    !controls.isHeld('A'));

  console.log(lines.join('\n'));
  app.quit();
}
main();
