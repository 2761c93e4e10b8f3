// Login items, protocol clients and preferred languages through the
// registry, printing one line per check. With the argument "second" it only
// reads back what a first run left in the user's registry.
const { app } = require('vireo');
const registry = process._linkedBinding('shell_integration_testing');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const exe = registry.executablePath();
const RUN = 'Software\\Microsoft\\Windows\\CurrentVersion\\Run';
const STATE = 'Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run';
const CLASSES = 'Software\\Classes\\';
const spaced = 'C:\\Program Files\\My App\\app.exe';

if (process.argv.includes('second')) {
  const settings = app.getLoginItemSettings({ path: spaced, args: ['--hidden', 'a b'] });
  check('second-run-reads-back', settings.openAtLogin === true &&
    settings.launchItems.length === 1 && same(settings.launchItems[0].args, ['a b']));
  check('second-run-protocol', app.isDefaultProtocolClient('vireo-kept'));
  console.log(lines.join('\n'));
  process.exit(0);
}

const name = (() => {
  app.setLoginItemSettings({ openAtLogin: true, name: 'probe' });
  app.setLoginItemSettings({ openAtLogin: false, name: 'probe' });
  return app.getLoginItemSettings().launchItems.length === 0;
})();
check('starts-empty', name);

// Login items.
app.setLoginItemSettings({ openAtLogin: true, enabled: false });
const ownName = registry.registryValueNames('HKCU', RUN)[0];
check('disabled-writes-run-and-state',
  registry.readRegistryValue('HKCU', RUN, ownName) === exe &&
  same(registry.readRegistryValue('HKCU', STATE, ownName), [3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]));
let settings = app.getLoginItemSettings();
check('disabled-reads', settings.openAtLogin === true &&
  settings.executableWillLaunchAtLogin === false &&
  same(settings.launchItems, [{ name: ownName, path: exe, args: [], scope: 'user', enabled: false }]));
app.setLoginItemSettings({ openAtLogin: true });
settings = app.getLoginItemSettings();
check('enabled-removes-state', registry.readRegistryValue('HKCU', STATE, ownName) === null &&
  settings.executableWillLaunchAtLogin === true && settings.launchItems[0].enabled === true);
app.setLoginItemSettings({ openAtLogin: false });
check('closed-removes-both', registry.readRegistryValue('HKCU', RUN, ownName) === null &&
  registry.readRegistryValue('HKCU', STATE, ownName) === null);

app.setLoginItemSettings({ openAtLogin: true, name: 'Custom' });
settings = app.getLoginItemSettings();
check('custom-name-listed', settings.openAtLogin === false &&
  settings.launchItems.length === 1 && settings.launchItems[0].name === 'Custom');
registry.setRegistryString('HKCU', RUN, 'Upper', exe.toUpperCase() + ' --flag plain');
registry.setRegistryString('HKCU', RUN, 'Another', '/usr/bin/another-program');
settings = app.getLoginItemSettings();
check('case-listed-other-not', same(settings.launchItems.map((e) => e.name), ['Custom', 'Upper']) &&
  same(settings.launchItems[1].args, ['plain']));

const states = [
  ['two-zero', [2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], true],
  ['three-stamp', [3, 0, 0, 0, 0xd0, 0x8b, 0x1a, 0x77, 0x3c, 0x2f, 0xd9, 0x01], false],
  ['two-one', [2, 1], false],
  ['zero-first', [0, 5], true],
];
check('start-up-states', states.every(([, bytes, enabled]) => {
  registry.setRegistryBinary('HKCU', STATE, 'Upper', bytes);
  const entry = app.getLoginItemSettings().launchItems.find((e) => e.name === 'Upper');
  return entry.enabled === enabled;
}));
registry.deleteRegistryValue('HKCU', STATE, 'Upper');
check('no-state-enabled',
  app.getLoginItemSettings().launchItems.find((e) => e.name === 'Upper').enabled);

registry.setRegistryString('HKLM', RUN, 'Machine', `"${exe}" --m`);
registry.setRegistryBinary('HKLM', STATE, 'Machine', [3, 0]);
settings = app.getLoginItemSettings();
check('machine-after-user', same(settings.launchItems.map((e) => `${e.name}:${e.scope}:${e.enabled}`),
  ['Custom:user:true', 'Upper:user:true', 'Machine:machine:false']));
app.setLoginItemSettings({ openAtLogin: false, name: 'Custom' });
registry.deleteRegistryValue('HKCU', RUN, 'Upper');
registry.deleteRegistryValue('HKCU', RUN, 'Another');
registry.deleteRegistryKey('HKLM', RUN);

app.setLoginItemSettings({ openAtLogin: true, path: spaced, args: ['--hidden', 'a b'] });
check('spaced-path-quoted', registry.readRegistryValue('HKCU', RUN, ownName) ===
  `"${spaced}" --hidden "a b"`);
settings = app.getLoginItemSettings({ path: spaced, args: ['--hidden', 'a b'] });
check('spaced-path-round-trips', settings.openAtLogin === true &&
  same(settings.launchItems, [{ name: ownName, path: spaced, args: ['a b'], scope: 'user', enabled: true }]));
check('spaced-path-not-the-running-one', app.getLoginItemSettings().openAtLogin === false);

// Protocol clients.
const commandOf = (scheme) =>
  registry.readRegistryValue('HKCU', `${CLASSES}${scheme}\\shell\\open\\command`, '');
check('register-default', app.setAsDefaultProtocolClient('vireo-test') &&
  commandOf('vireo-test') === `"${exe}" "%1"` &&
  registry.readRegistryValue('HKCU', `${CLASSES}vireo-test`, 'URL Protocol') === '' &&
  registry.readRegistryValue('HKCU', `${CLASSES}vireo-test`, '') === 'URL:vireo-test' &&
  app.isDefaultProtocolClient('vireo-test') && !app.isDefaultProtocolClient('vireo-none'));
check('register-spaced', app.setAsDefaultProtocolClient('vireo-x', spaced, ['--x', 'y z']) &&
  commandOf('vireo-x') === `"${spaced}" "--x" "y z" "%1"` &&
  app.isDefaultProtocolClient('vireo-x', spaced, ['--x', 'y z']) &&
  !app.isDefaultProtocolClient('vireo-x'));
check('unregister-other-executable', app.removeAsDefaultProtocolClient('vireo-x') &&
  commandOf('vireo-x') === `"${spaced}" "--x" "y z" "%1"`);
registry.setRegistryString('HKCU', `${CLASSES}vireo-x`, 'Extra', 'kept');
check('unregister-leaves-others', app.removeAsDefaultProtocolClient('vireo-x', spaced, ['--x', 'y z']) &&
  !registry.registryKeyExists('HKCU', `${CLASSES}vireo-x\\shell`) &&
  same(registry.registryValueNames('HKCU', `${CLASSES}vireo-x`), ['Extra']));
check('unregister-all', app.removeAsDefaultProtocolClient('vireo-test') &&
  !registry.registryKeyExists('HKCU', `${CLASSES}vireo-test`) &&
  app.removeAsDefaultProtocolClient('vireo-test'));
check('bad-schemes', ['a\\b', '1x', 'my scheme', ''].every((scheme) =>
  !app.setAsDefaultProtocolClient(scheme) && !app.isDefaultProtocolClient(scheme) &&
  !app.removeAsDefaultProtocolClient(scheme)) &&
  !registry.registryKeyExists('HKCU', `${CLASSES}a`) &&
  !registry.registryKeyExists('HKCU', `${CLASSES}my scheme`));
app.setAsDefaultProtocolClient('vireo-q', exe, ['say "hi"', 'C:\\dir\\']);
check('arguments-split-back', same(registry.splitCommandLine(commandOf('vireo-q')),
  [exe, 'say "hi"', 'C:\\dir\\', '%1']));

registry.setRegistryString('HKCU', `${CLASSES}nourl\\shell\\open\\command`, '', `"${exe}" "%1"`);
check('no-url-protocol-no-name', app.getApplicationNameForProtocol('nourl://x') === '');
check('name-from-file', app.getApplicationNameForProtocol('vireo-q://x') === 'vireo');
registry.setApplicationDisplayName(exe, 'Vireo Test');
check('name-set', app.getApplicationNameForProtocol('VIREO-Q://x') === 'Vireo Test');
registry.setRegistryString('HKLM', `${CLASSES}machine-scheme`, 'URL Protocol', '');
registry.setRegistryString('HKLM', `${CLASSES}machine-scheme\\shell\\open\\command`, '',
  '"C:\\Tools\\viewer.exe" "%1"');
check('machine-classes-merged', app.getApplicationNameForProtocol('machine-scheme:x') === 'viewer');
registry.setRegistryString('HKCU', `${CLASSES}noname`, 'URL Protocol', '');
registry.setRegistryString('HKCU', `${CLASSES}noname\\shell\\open\\command`, '', '"C:\\dir\\" "%1"');

const rejection = async (url) => {
  try {
    await app.getApplicationInfoForProtocol(url);
    return 'resolved';
  } catch (error) {
    return error.message.length;
  }
};
check('languages-from-locale', same(app.getPreferredSystemLanguages(), ['fr-FR', 'de']));
registry.setGlobalizationLanguages(['fr-FR', 'en-US']);
check('languages-kept-in-order', same(app.getPreferredSystemLanguages(), ['fr-FR', 'en-US']));
registry.setGlobalizationLanguages([]);
registry.setThreadLanguages(['it-IT']);
check('languages-empty-no-fallback', same(app.getPreferredSystemLanguages(), []));
registry.setGlobalizationClassAvailable(false);
check('languages-fallback', same(app.getPreferredSystemLanguages(), ['it-IT']));

app.whenReady().then(async () => {
  check('info-no-handler', await rejection('vireo-none://x') === 43);
  check('info-no-name', await rejection('noname://x') === 38);
  check('info-no-icon', await rejection('vireo-q://x') === 24);
  controls.setShellIcon(exe, 0xff336699);
  const info = await app.getApplicationInfoForProtocol('vireo-q://x');
  check('info', info.name === 'Vireo Test' && info.path === exe &&
    same(Object.keys(info), ['icon', 'name', 'path']) && !info.icon.isEmpty());
  // Left for a second run.
  app.setLoginItemSettings({ openAtLogin: true, path: spaced, args: ['--hidden', 'a b'] });
  app.setAsDefaultProtocolClient('vireo-kept');
  console.log(lines.join('\n'));
  app.quit();
});
