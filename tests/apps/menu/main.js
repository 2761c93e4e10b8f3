// Checks the menu class, printing one line per check. Runs with V8's
// --expose-gc.
const { app, Menu } = require('vireo');
const EventEmitter = require('events');
const controls = process._linkedBinding('menu_test');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

function thrown(fn) {
  try {
    fn();
  } catch (error) {
    return error;
  }
  return null;
}

// A throwing answer reaches the uncaught-exception handling.
const uncaught = [];
process.on('uncaughtException', (error) => uncaught.push(error.message));

async function main() {
  await app.whenReady();
  check('class', typeof Menu === 'function' && Menu.name === 'Menu' &&
    new Menu() instanceof EventEmitter);

  const shared = new Menu();
  shared.insertItem(0, 5, 'a');
  shared.insertItem(1, 6, 'b');
  shared.insertItem(2, 5, 'c');
  check('index-of', shared.getIndexOfCommandId(5) === 0 &&
    shared.getIndexOfCommandId(6) === 1 &&
    shared.getIndexOfCommandId(9) === -1 && shared.getItemCount() === 3 &&
    shared.getLabelAt(2) === 'c' && shared.getCommandIdAt(2) === 5);

  // Texts stay with the command id, across a clear too.
  shared.setToolTip(0, 'tip');
  shared.setSecondaryLabel(1, 'second');
  const tipShared = shared.getToolTipAt(2);
  shared.clear();
  shared.insertItem(0, 5, 'again');
  check('texts', tipShared === 'tip' && shared.getToolTipAt(0) === 'tip' &&
    shared.getSecondaryLabelAt(0) === '' && shared.getItemCount() === 1);

  // Truth of the script's answers.
  const answers = new Menu();
  answers.insertItem(0, 1, 'one');
  const truth = [];
  for (const value of [1, 'x', {}, 0, '', undefined]) {
    answers._isCommandIdEnabled = () => value;
    truth.push(answers.isEnabledAt(0));
  }
  answers._isCommandIdEnabled = undefined;
  truth.push(answers.isEnabledAt(0));
  answers._isCommandIdEnabled = () => {
    throw new Error('answer failed');
  };
  truth.push(answers.isEnabledAt(0));
  check('answers', same(truth, [true, true, true, false, false, false, false,
    false]) && same(uncaught, ['answer failed']));

  answers._getAcceleratorForCommandId = () => 5;
  const numberText = answers.getAcceleratorTextAt(0);
  answers._getAcceleratorForCommandId = () => 'Ctrl+Shift+A';
  check('accelerator-text', numberText === '' &&
    answers.getAcceleratorTextAt(0) === 'Ctrl+Shift+A');

  // A bad index or a submenu cycle throws and changes nothing.
  const outer = new Menu();
  const inner = new Menu();
  outer.append({ label: 'one' });
  outer.append({ label: 'inner', submenu: inner });
  const errors = [
    thrown(() => outer.insertItem(3, 9, 'far')),
    thrown(() => outer.insertItem(-1, 9, 'before')),
    thrown(() => outer.setToolTip(2, 'none')),
    thrown(() => outer.getLabelAt(2)),
    thrown(() => outer.insertSubMenu(0, 9, 'self', outer)),
    thrown(() => inner.insertSubMenu(0, 9, 'parent', outer)),
  ];
  check('refused', errors.every((e) => e instanceof Error &&
    !(e instanceof TypeError)) && outer.getItemCount() === 2 &&
    inner.getItemCount() === 0 &&
    thrown(() => outer.insertSubMenu(0, 9, 'x', {})) instanceof TypeError);

  // Check items toggle, radio items clear their group, the click gets the
  // input-event object.
  const clicks = [];
  const menu = new Menu();
  const check1 = menu.append({ type: 'checkbox', label: 'c' });
  menu.append({ type: 'radio', label: 'r1', groupId: 1, checked: true });
  menu.append({ type: 'radio', label: 'r2', groupId: 1,
    click: (event) => clicks.push(event) });
  menu.append({ label: 'save', accelerator: 'Ctrl+S',
    click: (event) => clicks.push(event) });
  menu.append({ label: 'off', accelerator: 'Ctrl+O', enabled: false,
    click: () => clicks.push('off') });
  controls.pick(menu, 0, 0);
  controls.pick(menu, 2, 0x2);
  check('pick', menu.isItemCheckedAt(0) && menu.getCommand(check1).checked &&
    !menu.isItemCheckedAt(1) && menu.isItemCheckedAt(2) &&
    same(clicks, [{ shiftKey: true, ctrlKey: false, altKey: false,
      metaKey: false }]));

  clicks.length = 0;
  check('accelerators', controls.pressAccelerator(menu, 'Ctrl+S') &&
    !controls.pressAccelerator(menu, 'Ctrl+O') &&
    !controls.pressAccelerator(menu, 'Ctrl+Q') &&
    same(clicks, [{ shiftKey: false, ctrlKey: true, altKey: false,
      metaKey: false }]));

  // Open, the menu survives collection until closed.
  const events = [];
  let open = new Menu();
  open.on('menu-will-show', () => events.push('show'));
  open.on('menu-will-close', () => events.push('close'));
  controls.open(open);
  const weakOpen = new WeakRef(open);
  open = null;
  await nextTask();
  gc();
  await nextTask();
  const survived = weakOpen.deref() !== undefined;
  controls.close(weakOpen.deref());
  await nextTask();
  gc();
  await nextTask();
  check('open-pinned', survived && same(events, ['show', 'close']) &&
    weakOpen.deref() === undefined);

  // A submenu held only by its parent survives collection.
  const parent = new Menu();
  let child = new Menu();
  child.append({ label: 'deep', accelerator: 'Ctrl+D',
    click: () => clicks.push('deep') });
  parent.append({ label: 'child', submenu: child });
  const weakChild = new WeakRef(child);
  child = null;
  await nextTask();
  gc();
  await nextTask();
  clicks.length = 0;
  check('submenu-held', weakChild.deref() !== undefined &&
    controls.pressAccelerator(parent, 'Ctrl+D') && same(clicks, ['deep']));

  console.log(lines.join('\n'));
  app.quit();
}
main();
