// Checks reading and writing the taskbar jump list, printing one line per
// check.
const { app } = require('vireo');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const E_FAIL = 0x80004005;
const E_ACCESSDENIED = 0x80070005;
const NO_HANDLER = 0x80040F03;

const task = (title, extra = {}) =>
  ({ type: 'task', program: process.execPath, title, ...extra });
const custom = (items) => ({ name: 'Recent Projects', items });
const list = () => controls.committedJumpList();
const typeErrorOf = (value) => {
  let result = null;
  try {
    result = app.setJumpList(value);
  } catch (error) {
    return error instanceof TypeError && error.message ===
      'Argument must be null or an array of categories';
  }
  return result;
};

check('settings', same(app.getJumpListSettings(),
  { minItems: 10, removedItems: [] }));
controls.setRemovedDestinations([__filename, '', '', process.execPath],
  [true, true, false, false]);
const removed = app.getJumpListSettings().removedItems;
// A file without a path is listed; a link without one is not.
check('settings-removed', removed.length === 3 &&
  same(removed[0], { type: 'file', path: __filename }) &&
  same(removed[1], { type: 'file', path: '' }) &&
  removed[2].type === 'task' && removed[2].program === process.execPath &&
  same(Object.keys(removed[2]), ['type', 'program', 'args', 'title',
    'iconPath', 'iconIndex', 'description', 'workingDirectory']));
controls.setRemovedDestinations([], []);
controls.failNextShellCall('BeginList', E_FAIL);
check('settings-refused', same(app.getJumpListSettings(),
  { minItems: 10, removedItems: [] }));

check('empty', app.setJumpList([]) === 'ok' && same(list(), ['list']));
check('full', app.setJumpList([
  { type: 'frequent' },
  custom([task('Open'), { type: 'file', path: __filename }]),
  { items: [task('New'), { type: 'separator' }, task('Quit')] },
]) === 'ok' && same(list(), ['list', 'frequent:',
  `Recent Projects: Open ${__filename}`, 'tasks: New separator Quit']));

// Results of each failing call of the destination list.
const cases = [
  ['SetAppID', E_FAIL, 'error'],
  ['BeginList', E_FAIL, 'error'],
  ['CommitList', E_FAIL, 'error'],
  ['AppendCategory', E_ACCESSDENIED, 'customCategoryAccessDeniedError'],
  ['AppendCategory', NO_HANDLER, 'fileTypeRegistrationError'],
  ['AppendCategory', E_FAIL, 'error'],
  ['AppendKnownCategory', E_FAIL, 'error'],
  ['AddUserTasks', E_FAIL, 'error'],
  ['CreateCustomDestinationList', E_FAIL, 'error'],
  ['CreateObjectCollection', E_FAIL, 'error'],
];
const results = cases.map(([call, hr]) => {
  controls.failNextShellCall(call, hr);
  return app.setJumpList([{ type: 'recent' }, custom([task('A')]),
    { type: 'tasks', items: [task('B')] }]);
});
check('failing-calls', same(results, cases.map((c) => c[2])));

check('separator', app.setJumpList([custom([{ type: 'separator' },
  task('Only')])]) === 'invalidSeparatorError' &&
  same(list(), ['list', 'Recent Projects: Only']));
// Entries that all fail append nothing and are no failure.
check('all-failing', app.setJumpList([custom([
  { type: 'file', path: '/no/such/file' }])]) === 'ok' &&
  same(list(), ['list']) && app.setJumpList([custom([{ type: 'separator' },
  { type: 'file', path: '/no/such/file' }])]) === 'invalidSeparatorError');
check('description', app.setJumpList([{ items: [
  task('Long', { description: 'x'.repeat(261) }),
  task('Fits', { description: 'x'.repeat(260) })] }]) === 'error' &&
  same(list(), ['list', 'tasks: Fits']));
// Categories giving "error", the separator's and the file type's code:
// the first specific code wins.
controls.failNextShellCall('AppendKnownCategory', E_FAIL);
controls.failNextShellCall('AppendCategory', NO_HANDLER);
check('combined', app.setJumpList([{ type: 'frequent' },
  custom([{ type: 'separator' }, { type: 'file', path: '/no/such/file' }]),
  { name: 'Other', items: [task('Y')] }]) === 'invalidSeparatorError');

check('arguments', typeErrorOf([{ items: [task('I', { iconPath: 'a.ico' })] }])
  && typeErrorOf([{ items: [task('I', { iconPath: null })] }]) &&
  typeErrorOf([{ name: '', items: [] }]) && typeErrorOf(undefined) &&
  typeErrorOf([{ items: [{ type: 'nope' }] }]) &&
  typeErrorOf([{ items: [{ type: 'Task', program: '/x', title: 't' }] }]));
check('kinds', app.setJumpList([{ type: 'recent', items: 5 },
  { name: 'Named', items: [task('N', { iconPath: '/i.ico', iconIndex: 2,
    args: 5 })] }]) === 'ok' &&
  same(list(), ['list', 'recent:', 'Named: N']));

check('clear', app.setJumpList(null) === 'ok' && same(list(), []));
controls.failNextShellCall('DeleteList', E_FAIL);
check('clear-refused', app.setJumpList(null) === 'error');

console.log(lines.join('\n'));
app.quit();
