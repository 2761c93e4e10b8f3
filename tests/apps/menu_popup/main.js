// Checks pop-up menus over windows, printing one line per check.
const { app, BaseWindow, Menu } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const controls = process._linkedBinding('menu_test');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
const running = () => controls.runners().filter((r) => r.running);
const lastRun = () => {
  const all = controls.runners();
  const runs = all[all.length - 1].runs;
  return runs[runs.length - 1];
};

async function main() {
  await app.whenReady();
  const window = new BaseWindow({ frame: false });
  window.setContentBounds({ x: 300, y: 200, width: 400, height: 300 });
  const origin = window.getContentBounds();
  const menu = new Menu();
  const events = [];
  menu.on('menu-will-show', () => events.push('show'));
  menu.on('menu-will-close', () => events.push('close'));
  const clicks = [];
  const id = menu.append({ label: 'pick', click: (e) => clicks.push(e) });

  const closed = [];
  menu.popupAt(window, null, 10, 20, 0, 'mouse', () => closed.push('first'));
  check('anchor', origin.x === 300 && origin.y === 200 &&
    same(lastRun(), { anchor: [310, 220, 0, 0], position: 0, runTypes: 9,
      source: 1, hasParent: true }) && same(events, ['show']));

  controls.setCursor(42, 43);
  menu.popupAt(window, 7, -1, 100, 0, 'keyboard',
    () => closed.push('second'));
  await nextTask();
  check('twice-one-window', same(lastRun().anchor, [42, 43, 0, 0]) &&
    running().length === 1 && controls.runners().length === 1 &&
    same(closed, []) && same(events, ['show', 'close', 'show']));

  controls.dismissRunner(0);
  await nextTask();
  check('closed-callback', same(closed, ['second']) &&
    controls.runners().length === 0 &&
    same(events, ['show', 'close', 'show', 'close']));

  // Two windows, one close for both.
  const other = new BaseWindow({ frame: false });
  menu.popupAt(window, null, 0, 0, 0, 'none', () => closed.push('a'));
  menu.popupAt(other, null, 0, 0, 0, 'none', () => closed.push('b'));
  const both = running().length;
  menu.closePopupAt(-1);
  await nextTask();
  check('close-all', both === 2 && running().length === 0 &&
    controls.runners().length === 0 &&
    same(closed.slice(1), ['a', 'b']));

  // A pick gives the click the input-event object.
  menu.popupAt(window, null, 1, 1, 0, 'mouse', () => closed.push('picked'));
  controls.pickInRunner(0, id, 0x2);
  await nextTask();
  check('pick', same(clicks, [{ shiftKey: true, ctrlKey: false,
    altKey: false, metaKey: false }]) && closed[closed.length - 1] ===
    'picked' && controls.runners().length === 0);

  // Closing the window ends its menu.
  menu.popupAt(other, null, 1, 1, 0, 'mouse', () => closed.push('gone'));
  other.close();
  await nextTask();
  await nextTask();
  check('window-closed', closed[closed.length - 1] === 'gone' &&
    controls.runners().length === 0);

  let badSource = null;
  try {
    menu.popupAt(window, null, 1, 1, 0, 'pen', () => {});
  } catch (error) {
    badSource = error;
  }
  check('bad-source', badSource instanceof TypeError &&
    controls.runners().length === 0);

  // A window's menu: its keys run the items, even without a menu bar; a
  // menu changed after it was set never runs a stale item; null removes it.
  const keys = [];
  const windowMenu = new Menu();
  const sub = new Menu();
  sub.append({ label: 'Save', accelerator: 'CmdOrCtrl+S',
    click: (event) => keys.push(event.ctrlKey) });
  windowMenu.append({ label: '&File', submenu: sub });
  windowMenu.append({ label: 'Off', accelerator: 'Ctrl+O', enabled: false,
    click: () => keys.push('off') });
  window.setMenu(windowMenu);
  const saved = controls.pressKeyInWindow(window, 'Ctrl+S');
  const off = controls.pressKeyInWindow(window, 'Ctrl+O');
  sub.clear();
  const stale = controls.pressKeyInWindow(window, 'Ctrl+S');
  window.setMenu(new Menu());
  const empty = controls.pressKeyInWindow(window, 'Ctrl+S');
  window.setMenu(windowMenu);
  window.setMenu(null);
  const removed = controls.pressKeyInWindow(window, 'Ctrl+O');
  let notMenu = null;
  try {
    window.setMenu({});
  } catch (error) {
    notMenu = error;
  }
  check('window-accelerators', saved && !off && !stale && !empty &&
    !removed && same(keys, [true]) && notMenu instanceof TypeError);

  window.close();
  console.log(lines.join('\n'));
  app.quit();
}
main();
