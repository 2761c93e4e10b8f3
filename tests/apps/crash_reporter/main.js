// Checks the crash-reporting module, printing one line per check. Run with
// a user-data directory of its own.
const { app, crashReporter } = require('vireo');
const fs = require('fs');
const path = require('path');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const typeErrorOf = (fn) => {
  try {
    fn();
  } catch (error) {
    return error instanceof TypeError ? error.message : `not a TypeError`;
  }
  return null;
};
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const starts = () => controls.journalEntries(
  'crash_reporter.InitializeCrashpadWithEmbeddedHandler');

// Nothing uploaded yet.
check('no-reports', same(crashReporter.getUploadedReports(), []));
check('start-args', typeErrorOf(() => crashReporter.start()) !== null &&
  typeErrorOf(() => crashReporter.start('https://x', true, false, true, true,
    'not an object', {}, false)).includes('5') &&
  typeErrorOf(() => crashReporter.start('https://x', true, false, true, true,
    { a: 1 }, {}, false)) !== null && starts().length === 0);

crashReporter.start('https://crash.example/submit', 1, false, true, 0,
  { channel: 'beta' }, { b: '2', a: '1' }, false);
crashReporter.start('https://other.example/', false, false, false, false, {},
  {}, true);
const userData = app.getPath('userData');
check('started-once', same(starts(),
  [`crash_reporter.InitializeCrashpadWithEmbeddedHandler(initial,,${userData},)`]));
check('settings', same(controls.crashUploadSettings().slice(0, 5), [
  'https://crash.example/submit', 'upload', 'rate-limited', 'plain',
  'channel=beta']));
const params = crashReporter.getParameters();
check('extra-keys', params.a === '1' && params.b === '2');

crashReporter.addExtraParameter('build', '42');
crashReporter.removeExtraParameter('a');
const after = crashReporter.getParameters();
check('parameters', after.build === '42' && !('a' in after));

crashReporter.setUploadToServer(0);
const off = crashReporter.getUploadToServer();
crashReporter.setUploadToServer('yes');
check('upload-flag', off === false && crashReporter.getUploadToServer() === true);
check('upload-flag-arg', typeErrorOf(() => crashReporter.setUploadToServer())
  !== null);

const dumps = app.getPath('crashDumps');
fs.writeFileSync(path.join(dumps, 'uploads.log'),
  '1700000000,first-id\nnot a line\n1700000100,second-id\n');
const reports = crashReporter.getUploadedReports();
check('reports', reports.length === 2 && reports[0].id === 'second-id' &&
  reports[0].date instanceof Date &&
  reports[0].date.getTime() === 1700000100000 &&
  same(Object.keys(reports[1]), ['date', 'id']));

// A key name of 40 bytes is refused with a process warning citing the
// limit; 39 bytes are kept.
const warned = new Promise((resolve) => process.once('warning', resolve));
crashReporter.addExtraParameter('k'.repeat(40), 'refused');
crashReporter.addExtraParameter('k'.repeat(39), 'kept');
warned.then((warning) => {
  const keys = crashReporter.getParameters();
  check('long-key', warning.name === 'CrashKey' &&
    warning.message.includes('k'.repeat(40)) &&
    warning.message.includes('< 40 bytes') && !('k'.repeat(40) in keys) &&
    keys['k'.repeat(39)] === 'kept');
  console.log(lines.join('\n'));
  app.quit();
});
