// The native theme from a main script, with the system's theme inputs.
// Prints each failed check and exits 1 when any failed.
const { app, nativeTheme } = require('vireo');
const system = process._linkedBinding('native_theme_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
// Every task posted before this call has run when it settles.
const nextTurn = () => process._linkedBinding('desktop_test').afterPostedTasks();

let updates = 0;
let updatesInSetter = -1;
nativeTheme.on('updated', () => { updates += 1; });

check('starts-system', nativeTheme.themeSource === 'system' &&
  nativeTheme.shouldUseDarkColors === false);

app.whenReady().then(async () => {
  nativeTheme.themeSource = 'dark';
  updatesInSetter = updates;
  check('dark-now', nativeTheme.shouldUseDarkColors === true &&
    nativeTheme.themeSource === 'dark' && system.webThemeDark());
  await nextTurn();
  check('one-update-after-setter', updatesInSetter === 0 && updates === 1);
  nativeTheme.themeSource = 'dark';
  await nextTurn();
  check('same-again-none', updates === 1);

  for (const bad of ['Dark', '', 1, null]) {
    let threw = false;
    try { nativeTheme.themeSource = bad; } catch (e) { threw = e instanceof TypeError; }
    check(`refused-${String(bad)}`, threw && nativeTheme.themeSource === 'dark');
  }
  await nextTurn();
  check('refused-no-update', updates === 1);

  // Back to a light system: the answer changes, one update.
  nativeTheme.themeSource = 'system';
  await nextTurn();
  check('system-again', updates === 2 && !nativeTheme.shouldUseDarkColors);
  // The system's own answer already equals the forced one: nothing.
  system.setSystemDark(true);
  nativeTheme.themeSource = 'dark';
  nativeTheme.themeSource = 'system';
  await nextTurn();
  check('equal-answers-no-update', updates === 2 &&
    nativeTheme.shouldUseDarkColors);

  // Forced colours without the switch: false whatever the source.
  system.setForcedColors(true);
  nativeTheme.themeSource = 'dark';
  check('forced-colours', nativeTheme.inForcedColorsMode &&
    nativeTheme.shouldUseDarkColors === false);
  system.setForcedColors(false);

  const schemes = [[3, 0, true], [3, 1, false], [2, 0, false], [0, 0, false]];
  for (const [systemScheme, preferred, expected] of schemes) {
    system.setColorSchemes(systemScheme, preferred);
    check(`scheme-${systemScheme}-${preferred}`,
      nativeTheme.shouldUseInvertedColorScheme === expected);
  }
  system.setContrast(1);
  system.setReducedTransparency(true);
  system.setSystemDarkMode(true);
  check('inputs', nativeTheme.shouldUseHighContrastColors &&
    nativeTheme.prefersReducedTransparency &&
    nativeTheme.shouldUseDarkColorsForSystemIntegratedUI);
  nativeTheme.shouldUseDarkColors = 'ignored';
  check('read-only', typeof nativeTheme.shouldUseDarkColors === 'boolean');

  // A notice of the system is one update, later.
  const before = updates;
  system.notify();
  check('notice-later', updates === before);
  await nextTurn();
  check('notice-one', updates === before + 1);

  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
