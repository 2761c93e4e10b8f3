// System preferences from a main script, with the system's inputs. Run
// with --js-flags=--expose-gc. Prints each failed check and exits 1 when
// any failed.
const { app, systemPreferences } = require('vireo');
const binding = process._linkedBinding('system_preferences');
const system = process._linkedBinding('system_preferences_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const thrown = (fn) => {
  try { fn(); } catch (e) { return e instanceof TypeError ? 'TypeError' : e.message; }
  return 'none';
};
const events = [];
systemPreferences.on('accent-color-changed', (event, color) =>
  events.push(`accent:${color}`));
systemPreferences.on('color-changed', () => events.push('colors'));

// Before ready, colour changes are not heard.
system.notifyColorChange();
check('no-color-change-before-ready', events.length === 0);

app.whenReady().then(async () => {
  let result = 'unset';
  check('unknown-color', thrown(() => { result = systemPreferences.getColor('purple'); }) ===
    'Unknown color: purple' && result === 'unset');
  check('prefix-of-name', thrown(() => systemPreferences.getColor('window-')) ===
    'Unknown color: window-' && thrown(() => systemPreferences.getColor('Window')) !== 'none');
  system.setSysColor(5, 0x00332211);
  check('known-color', systemPreferences.getColor('window') === '#112233ff');
  check('every-name', ['3d-dark-shadow', 'menubar', 'scrollbar', 'window-text',
    'inactive-caption-gradient'].every((name) =>
    /^#[0-9a-f]{8}$/.test(systemPreferences.getColor(name)) &&
    systemPreferences.getColor(name).endsWith('ff')));
  check('color-type-error', thrown(() => systemPreferences.getColor()) === 'TypeError' &&
    thrown(() => systemPreferences.getColor(5)) === 'TypeError');

  check('media-unknown', thrown(() => systemPreferences.getMediaAccessStatus('Microphone')) ===
    'Invalid media type');
  const queries = system.deviceQueryCount();
  check('screen-granted', systemPreferences.getMediaAccessStatus('screen') === 'granted' &&
    system.deviceQueryCount() === queries);
  const statuses = [0, 1, 2, 3, 7].map((state) => {
    system.setDeviceAccess(1, state);
    return systemPreferences.getMediaAccessStatus('microphone');
  });
  check('five-statuses', new Set(statuses).size === 5 &&
    statuses[1] === 'granted' && statuses[4] === 'unknown');
  system.setDeviceAccess(4, 2);
  check('camera', systemPreferences.getMediaAccessStatus('camera') === 'denied');

  check('no-accent', systemPreferences.getAccentColor() === '');
  system.setAccentValue(0xFFD77800);
  check('accent-from-registry', systemPreferences.getAccentColor() === '0078d7ff');

  system.broadcast(0x320, 0xFF0078D7);
  system.broadcast(0x320, 0xFF0078D7);
  check('one-accent-event', events.join() === 'accent:0078d7ff');
  system.broadcast(0x320, 0x800078D7);
  check('alpha-changes', events.join() === 'accent:0078d7ff,accent:0078d780');

  // The ready notice reaches the object after the ready promise settles.
  await new Promise((resolve) => setTimeout(resolve, 0));
  system.notifyColorChange();
  check('color-change-after-ready', events[events.length - 1] === 'colors');

  const settings = systemPreferences.getAnimationSettings();
  check('animation-keys', JSON.stringify(Object.keys(settings).map((k) => k.length)) ===
    '[25,31,20]' && settings.shouldRenderRichAnimation === true &&
    settings.prefersReducedMotion === false);
  system.setRichAnimation(false);
  system.setReducedMotion(true);
  const changed = systemPreferences.getAnimationSettings();
  check('animation-inputs', !changed.shouldRenderRichAnimation &&
    !changed.scrollAnimationsEnabledBySystem && changed.prefersReducedMotion);

  check('same-exports', binding.systemPreferences === systemPreferences);
  check('one-window', system.colorWindowCount() === 1);

  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
