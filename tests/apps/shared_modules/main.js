// The modules every process has, as the main script reaches them. Prints
// one line per check, then quits.
const { app } = require('vireo');

const commandLine = process._linkedBinding('command_line');
const environment = process._linkedBinding('environment');
const utilities = process._linkedBinding('script_utilities');
const features = process._linkedBinding('build_features');
const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const typeError = (f) => {
  try {
    f();
  } catch (error) {
    return error instanceof TypeError;
  }
  return false;
};

commandLine.appendSwitch('Foo-Bar', 'v');
check('switch', commandLine.hasSwitch('FOO-BAR') &&
      commandLine.getSwitchValue('foo-bar') === 'v');
commandLine.appendSwitch('Out-PATH', '/some/file');
commandLine.appendSwitch('other-path', 5);
commandLine.appendSwitch('plain', 5);
check('switch-values', commandLine.getSwitchValue('out-path') === '/some/file' &&
      commandLine.hasSwitch('other-path') &&
      commandLine.getSwitchValue('other-path') === '' &&
      commandLine.hasSwitch('plain') && commandLine.getSwitchValue('plain') === '');
commandLine.removeSwitch('FOO-BAR');
commandLine.removeSwitch('never-there');
check('switch-removed', !commandLine.hasSwitch('foo-bar'));
commandLine.appendArgument('KeepCase');
check('switch-bad-name', typeError(() => commandLine.hasSwitch(5)) &&
      typeError(() => commandLine.appendSwitch()));

check('env-set', environment.setVar('SHARED_MODULES_X', 'value') &&
      environment.getVar('SHARED_MODULES_X') === 'value' &&
      environment.hasVar('SHARED_MODULES_X'));
environment.setVar('SHARED_MODULES_EMPTY', '');
check('env-empty', environment.getVar('SHARED_MODULES_EMPTY') === null &&
      !environment.hasVar('SHARED_MODULES_EMPTY'));
environment.setVar('SHARED_MODULES_UPPER', 'upper');
check('env-case', environment.getVar('shared_modules_upper') === 'upper');
check('env-unset', environment.getVar('SHARED_MODULES_NEVER') === null);
check('env-bad-name', typeError(() => environment.getVar(5)));

const object = {};
utilities.setHiddenValue(object, 'key', 42);
check('hidden', utilities.getHiddenValue(object, 'key') === 42 &&
      utilities.getHiddenValue(object, 'other') === undefined &&
      Object.getOwnPropertyNames(object).length === 0 &&
      utilities.getHiddenValue({}, 'key') === undefined);
check('hash', utilities.getObjectHash(object) === utilities.getObjectHash(object));
check('utilities-bad-arguments',
      typeError(() => utilities.setHiddenValue(object, 'key')) &&
      typeError(() => utilities.getObjectHash('text')));
utilities.takeHeapSnapshot();
let ran = 0;
setImmediate(() => {
  ran++;
});
check('run-until-idle', typeof utilities.runUntilIdle() === 'undefined');

check('features', [
  features.isBuiltinSpellCheckerEnabled(), features.isPdfViewerEnabled(),
  features.isFakeLocationProviderEnabled(), features.isTrayIconEnabled(),
  features.isTestApiEnabled(), features.isExtensionsEnabled(),
].join() === 'true,true,false,true,false,true');

setImmediate(() => {
  check('immediate', ran === 1);
  console.log(lines.join('\n'));
  app.quit();
});
