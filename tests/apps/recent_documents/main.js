// Recent documents, user tasks and the application id, printing one line
// per check. The drive map gives drive C: a folder of the test's own.
const fs = require('fs');
const path = require('path');
const { app } = require('vireo');
const shell = process._linkedBinding('shell_integration_testing');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const thrown = (fn) => {
  try { fn(); } catch (e) { return e instanceof TypeError ? 'TypeError' : e.message; }
  return 'none';
};

const driveC = process.env.VIREO_WINDOWS_DRIVES.split('=')[1];
const work = fs.mkdtempSync(path.join(driveC, 'docs-'));
const existing = path.join(work, 'report.txt');
fs.writeFileSync(existing, 'x');
const recent = shell.recentFolder();

app.setAppUserModelId('Vireo.Recent.Test');
const reads = shell.appIdReads();
app.addRecentDocument(existing);
app.addRecentDocument(path.join(work, 'missing.txt'));
const written = fs.readdirSync(recent);
check('add-writes-shortcut', same(written, ['report.txt.lnk']) &&
  same(shell.readShortcut(path.join(recent, 'report.txt.lnk')), [existing, 'Vireo.Recent.Test']));
check('set-id-then-get-asks-nothing', shell.appIdReads() === reads);
const drivePath = `C:\\${path.basename(work)}\\report.txt`;
app.addRecentDocument(drivePath);
check('drive-path-works', same(shell.readShortcut(path.join(recent, 'report.txt.lnk')),
  [drivePath, 'Vireo.Recent.Test']));

app.clearRecentDocuments();
check('clear-empties', fs.readdirSync(recent).length === 0 && same(app.getRecentDocuments(), []));
const deleted = path.join(work, 'deleted.txt');
shell.writeShortcut(path.join(recent, 'a-plain.lnk'), existing);
shell.writeShortcut(path.join(recent, 'b-deleted.lnk'), deleted);
fs.writeFileSync(path.join(recent, 'c-unreadable.lnk'), 'not a shortcut');
shell.writeShortcut(path.join(recent, 'd-accent.lnk'), path.join(work, 'résumé.txt'));
fs.writeFileSync(path.join(recent, 'e-notes.txt'), existing);
const queries = shell.knownFolderQueries();
check('lists-readable-ascii-targets', same(app.getRecentDocuments(), [existing, deleted]) &&
  shell.knownFolderQueries() === queries + 1);
app.clearRecentDocuments();
const calls = shell.recentDocsCalls();
check('clear-journaled', calls[calls.length - 1] === '4:null' &&
  calls.filter((call) => call.startsWith('4:/')).length === 1 &&
  same(fs.readdirSync(recent), ['e-notes.txt']) && same(app.getRecentDocuments(), []));

// User tasks.
check('tasks-empty', app.setUserTasks([]) === true &&
  same(controls.committedJumpList(), ['list']));
const task = { program: process.execPath, title: 'New window', arguments: '--new',
  description: 'Opens a window', workingDirectory: work };
check('tasks-one', app.setUserTasks([task]) === true &&
  same(controls.committedJumpList().slice(1), ['tasks: New window']));
check('task-icon-needs-index', thrown(() =>
  app.setUserTasks([{ ...task, iconPath: process.execPath }])) === 'TypeError' &&
  same(controls.committedJumpList().slice(1), ['tasks: New window']));
check('task-needs-title', thrown(() => app.setUserTasks([{ program: 'x' }])) === 'TypeError' &&
  thrown(() => app.setUserTasks('x')) === 'TypeError');
check('task-with-icon', app.setUserTasks([{ ...task, iconPath: process.execPath, iconIndex: 2 }]));
controls.failNextShellCall('CommitList', 0x80004005);
check('tasks-commit-result', app.setUserTasks([task]) === false);

console.log(lines.join('\n'));
process.exit(0);
