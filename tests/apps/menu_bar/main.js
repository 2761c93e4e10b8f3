// Checks a window's menu bar through the keys a user types, printing one
// line per check.
const { app, BaseWindow, Menu } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const controls = process._linkedBinding('menu_test');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
const running = () => controls.runners().filter((r) => r.running);
const ALT = 4;
const SHIFT = 1;
const tapAlt = (window) => {
  controls.sendKey(window, 'down', 18, ALT);
  controls.sendKey(window, 'up', 18, 0);
};

const ids = {};
function buildMenu(clicks) {
  const file = new Menu();
  file.append({ label: 'New', accelerator: 'Ctrl+N',
    click: () => clicks.push('new') });
  const edit = new Menu();
  ids.undo = edit.append({ label: 'Undo', click: () => clicks.push('undo') });
  const menu = new Menu();
  menu.append({ label: '&File', submenu: file });
  menu.append({ label: '&edit', submenu: edit });
  menu.append({ label: 'He&lp', click: () => clicks.push('help') });
  return menu;
}

async function main() {
  await app.whenReady();
  const clicks = [];

  // Frameless: the accelerators work, no bar.
  const frameless = new BaseWindow({ frame: false });
  frameless.setMenu(buildMenu(clicks));
  controls.sendKey(frameless, 'down', 0x4e, 2);
  check('frameless', controls.menuBar(frameless) === null &&
    same(clicks, ['new']));

  const window = new BaseWindow({ autoHideMenuBar: true });
  window.setMenu(buildMenu(clicks));
  const hidden = controls.menuBar(window);
  check('buttons', !hidden.shown &&
    same(hidden.buttons.map((b) => b.text), ['File', 'edit', 'Help']) &&
    same(hidden.buttons.map((b) => b.mnemonic), ['F', 'E', 'L']));

  tapAlt(window);
  const shown = controls.menuBar(window);
  const visible = window.isMenuBarVisible();
  tapAlt(window);
  const again = controls.menuBar(window);
  check('alt-toggles', shown.shown && shown.paneFocus &&
    shown.buttons.every((b) => b.underlined) && visible &&
    !again.shown && !again.paneFocus && !window.isMenuBarVisible());

  controls.sendKey(window, 'down', 18, ALT);
  controls.sendKey(window, 'down', 0x58, ALT);
  controls.sendKey(window, 'up', 18, 0);
  check('alt-then-key', !controls.menuBar(window).shown);

  controls.sendKey(window, 'down', 0x46, ALT | SHIFT);
  const shifted = running().length;
  controls.sendKey(window, 'down', 0x46, ALT);
  const bar = controls.menuBar(window);
  const file = bar.buttons[0];
  const run = running()[0].runs[0];
  check('alt-letter', shifted === 0 && bar.shown && bar.paneFocus &&
    same(run.anchor, [file.x, file.y, file.width, file.height - 1]) &&
    run.runTypes === 9 && run.position === 1 && run.source === 2);

  // The pointer over "edit" closes "File" and opens "edit".
  const edit = bar.buttons[1];
  controls.movePointerInRunner(0, edit.x + 1, edit.y + 1);
  await nextTask();
  await nextTask();
  const switched = running();
  check('pointer-switches', switched.length === 1 &&
    switched[0].runs[0].anchor[0] === edit.x &&
    controls.runners().length === 1);

  // A pick from the bar's menu runs the item and ends the activation.
  const picked = controls.pickInRunner(0, ids.undo, 0);
  await nextTask();
  check('pick', picked && same(clicks, ['new', 'undo']) &&
    running().length === 0 && !controls.menuBar(window).shown);

  // Losing the activation hides an auto-hidden bar.
  window.focus();
  tapAlt(window);
  const before = controls.menuBar(window).shown;
  window.blur();
  check('deactivation', before && !controls.menuBar(window).shown);

  window.setMenu(null);
  controls.sendKey(window, 'down', 0x4e, 2);
  check('null-removes', controls.menuBar(window) === null &&
    !window.isMenuBarVisible() && same(clicks, ['new', 'undo']));

  window.close();
  frameless.close();
  console.log(lines.join('\n'));
  app.quit();
}
main();
