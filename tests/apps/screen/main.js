// The screen module from a main script, with the screen stand-in's
// controls. Prints each failed check and exits 1 when any failed.
const { app, BaseWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const { createScreen } = process._linkedBinding('screen');
const controls = process._linkedBinding('screen_test');
const windowControls = process._linkedBinding('window_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const thrown = (fn) => {
  try { fn(); } catch (e) {
    return e instanceof TypeError ? -1 : e.message.length;
  }
  return 0;
};
// Every task posted before this call has run when it settles.
const nextTurn = () => process._linkedBinding('desktop_test').afterPostedTasks();

let early = 'unset';
check('before-ready', thrown(() => { early = createScreen(); }) === 62 &&
  early === 'unset');

app.whenReady().then(async () => {
  const screen = createScreen();
  const other = createScreen();
  check('new-object-per-call', screen !== other &&
    typeof screen.on === 'function');
  const display = screen.getPrimaryDisplay();
  check('key-lengths', JSON.stringify(Object.keys(display).map((k) => k.length)) ===
    '[20,6,10,10,17,8,16,2,8,5,17,10,12,8,11,4,8,12,12]');
  check('all-displays', screen.getAllDisplays().length === 1);

  // Added: heard in a later task, not inside the control.
  const heard = [];
  let controlReturned = false;
  let seenAfterReturn = null;
  screen.on('display-added', (event, added) => {
    seenAfterReturn = controlReturned;
    heard.push(['screen', added.bounds.x]);
  });
  other.on('display-added', (event, added) => heard.push(['other', added.bounds.x]));
  controls.addDisplay({ bounds: [1920, 0, 1200, 900], dpi: 96 });
  controlReturned = true;
  check('added-later', heard.length === 0);
  await nextTurn();
  check('added-both', JSON.stringify(heard) ===
    '[["screen",1920],["other",1920]]' && seenAfterReturn === true);
  controls.addDisplay({ bounds: [3120, 0, 800, 600] });
  await nextTurn();

  // Two removed at once: two events in list order.
  const removed = [];
  screen.on('display-removed', (event, gone) => removed.push(gone.bounds.x));
  check('remove-control', controls.removeLastDisplays(2));
  await nextTurn();
  check('removed-in-order', JSON.stringify(removed) === '[1920,3120]');

  const metrics = [];
  screen.on('display-metrics-changed', (event, changed, names) =>
    metrics.push(names));
  const primary = { bounds: [0, 0, 1920, 1080], workArea: [0, 0, 1920, 1040] };
  for (const bits of [1 | 8, 16, 2 | 4, 15]) {
    controls.changeDisplay(0, primary, bits);
  }
  await nextTurn();
  check('metrics-names', JSON.stringify(metrics) ===
    '[["bounds","rotation"],[],["workArea","scaleFactor"],' +
    '["bounds","workArea","scaleFactor","rotation"]]');

  controls.setCursor(17, 42);
  check('cursor', JSON.stringify(screen.getCursorScreenPoint()) ===
    '{"x":17,"y":42}');

  // At scale 1.5 a pixel point becomes fractions; DIP to pixels integers.
  windowControls.setDisplays([{ bounds: [0, 0, 3000, 2000],
    workArea: [0, 0, 3000, 1900], dpi: 144 }]);
  const dip = screen.screenToDipPoint({ x: 100, y: 101 });
  check('pixel-to-dip', Math.abs(dip.x - 66.6667) < 1e-3 &&
    Math.abs(dip.y - 67.3333) < 1e-3);
  const pixels = screen.dipToScreenPoint({ x: 33.4, y: 10 });
  check('dip-to-pixels', pixels.x === 50 && pixels.y === 15);
  check('rect-no-window', JSON.stringify(
    screen.dipToScreenRect(null, { x: 10, y: 10, width: 100, height: 50 })) ===
    '{"x":15,"y":15,"width":150,"height":75}');
  const win = new BaseWindow({ width: 300, height: 200, show: false });
  const back = screen.screenToDipRect(win, { x: 30, y: 30, width: 300, height: 150 });
  check('rect-window', back.width === 200 && back.height === 100);
  check('nearest', screen.getDisplayNearestPoint({ x: 5000, y: 5 }).id ===
    screen.getPrimaryDisplay().id);
  check('matching', screen.getDisplayMatching(
    { x: 0, y: 0, width: 10, height: 10 }).scaleFactor === 1.5);
  win.destroy();
  const bad = [undefined, {}, win];
  check('rect-window-refused', bad.every((w) =>
    thrown(() => screen.screenToDipRect(w, { x: 0, y: 0, width: 1, height: 1 })) === -1) &&
    thrown(() => screen.dipToScreenRect()) === -1 &&
    thrown(() => screen.dipToScreenRect(null)) === -1 &&
    thrown(() => screen.getDisplayNearestPoint('x')) === -1 &&
    thrown(() => screen.getAllDisplays.call({})) === -1);

  // A screen object collected before its task emits nothing (the test
  // runs with --js-flags=--expose-gc).
  check('gc-exposed', typeof gc === 'function');
  let collected = createScreen();
  let heardCollected = false;
  collected.on('display-added', () => { heardCollected = true; });
  const before = controls.observerCount();
  controls.addDisplay({ bounds: [1920, 0, 10, 10] });
  collected = null;
  gc();
  await nextTurn();
  gc();
  await nextTurn();
  check('collected-hears-nothing', !heardCollected);
  check('collected-unobserves', controls.observerCount() < before);

  check('require-screen', require('vireo').screen ===
    require('vireo').screen);

  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
