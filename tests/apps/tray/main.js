// Tray icons from a main script over the notification area's controls.
// Prints each failed check and exits 1 when any failed.
const { app, Menu, Tray, nativeImage } = require('vireo');
const controls = process._linkedBinding('tray_test');
const { afterPostedTasks } = process._linkedBinding('desktop_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
// The message of what `fn` throws, prefixed by its kind.
const thrown = (fn) => {
  try { fn(); } catch (e) {
    return `${e instanceof TypeError ? 'TypeError' : 'Error'}:${e.message}`;
  }
  return 'none';
};
const lengthOf = (outcome) => outcome.slice(outcome.indexOf(':') + 1).length;

const image = nativeImage.createFromBitmap(
  Buffer.alloc(16 * 16 * 4, 0xff), { width: 16, height: 16 });

const beforeReady = thrown(() => new Tray(image));
check(`before ready: ${beforeReady}`,
  beforeReady.startsWith('Error:') && lengthOf(beforeReady) === 38);

app.whenReady().then(async () => {
  // An image that does not load: its own error, and no icon is left.
  const missing = thrown(() => new Tray('/no/such/image.png'));
  check(`missing image: ${missing}`, missing.startsWith('Error:'));
  check('no icon left', controls.listIcons().length === 0);

  // Identities.
  const upper = '6F9619FF-8B86-D011-B42D-00C04FC964FF';
  const identified = new Tray(image, upper);
  check('guid lower-cased', identified.getGUID() === upper.toLowerCase());
  check('guid in the area',
    controls.listIcons()[0].guid === upper.toLowerCase());
  check('image set', controls.listIcons()[0].hasImage);
  for (const bad of [`{${upper}}`, undefined, 'not-a-guid', 7]) {
    const outcome = thrown(() => new Tray(image, bad));
    check(`bad guid ${bad}: ${outcome}`,
      outcome.startsWith('Error:') && lengthOf(outcome) === 43);
  }
  const plain = new Tray(image);
  check('no guid', plain.getGUID() === undefined);
  check('two icons', controls.listIcons().length === 2);

  // Destroyed trays.
  identified.destroy();
  identified.destroy();
  check('is destroyed', identified.isDestroyed() === true);
  check('icon removed', controls.listIcons().length === 1);
  for (const call of [() => identified.setToolTip('x'),
    () => identified.getBounds(), () => identified.getGUID(),
    () => identified.displayBalloon({ title: 't', content: 'c' })]) {
    const outcome = thrown(call);
    check(`destroyed: ${outcome}`,
      outcome.startsWith('Error:') && lengthOf(outcome) === 17);
  }

  // Balloons.
  const noContent = thrown(() => plain.displayBalloon({ title: 't' }));
  check(`balloon without content: ${noContent}`,
    noContent.startsWith('Error:') && lengthOf(noContent) === 37);
  const noText = thrown(() => plain.displayBalloon({ title: 't', content: 1 }));
  check(`balloon with a number: ${noText}`, lengthOf(noText) === 37);
  plain.displayBalloon({ title: 'Title', content: 'Text', iconType: 'Info' });
  let icon = controls.listIcons()[0];
  check(`unknown icon type keeps kind 4: ${icon.infoFlags}`,
    icon.infoFlags === (4 | 0x20) && icon.infoTitle === 'Title');
  plain.displayBalloon({ title: 'T', content: 'C', iconType: 'warning',
    largeIcon: false, noSound: true, respectQuietTime: 1 });
  icon = controls.listIcons()[0];
  check(`warning flags: ${icon.infoFlags}`,
    icon.infoFlags === (2 | 0x10 | 0x80));
  plain.removeBalloon();
  check('balloon hidden', controls.listIcons()[0].info === '');

  // Context menus.
  const notMenu = thrown(() => plain.setContextMenu(undefined));
  check(`set menu undefined: ${notMenu}`,
    notMenu.startsWith('TypeError:') && lengthOf(notMenu) === 22);
  check('set menu null', thrown(() => plain.setContextMenu(null)) === 'none');
  const menu = new Menu();
  menu.insertItem(0, 1, 'Item');
  const badPoint = thrown(() => plain.popUpContextMenu(menu, 5));
  check(`pop up with a bad point: ${badPoint}`,
    badPoint.startsWith('TypeError:'));
  check('no menu shown', controls.runningMenus().length === 0);

  // Clicks: a primary click with shift, in device-independent pixels at
  // scale 1.5.
  controls.setMonitorDpi(144);
  controls.setIconRect(150, 300, 24, 24);
  controls.setCursor(110, 210);
  controls.setKeyDown(0x10, true);
  const clicks = [];
  plain.on('click', (event, bounds, position) =>
    clicks.push([event.shiftKey, event.ctrlKey, bounds, position]));
  plain.on('right-click', () => clicks.push('right'));
  const id = controls.listIcons()[0].id;
  controls.sendIconMessage(id, 0x201);
  check('not inside the procedure', clicks.length === 0);
  await afterPostedTasks();
  check(`click: ${JSON.stringify(clicks)}`, JSON.stringify(clicks) ===
    JSON.stringify([[true, false, { x: 100, y: 200, width: 16, height: 16 },
      { x: 110, y: 210 }]]));
  check(`bounds: ${JSON.stringify(plain.getBounds())}`,
    JSON.stringify(plain.getBounds()) ===
    JSON.stringify({ x: 100, y: 200, width: 16, height: 16 }));
  // With a menu, the secondary click pops it up at the cursor instead.
  plain.setContextMenu(menu);
  controls.sendIconMessage(id, 0x204);
  await afterPostedTasks();
  check(`menu at the cursor: ${JSON.stringify(controls.runningMenus())}`,
    JSON.stringify(controls.runningMenus()) ===
    JSON.stringify([{ x: 110, y: 210 }]));
  check('no right-click event', clicks.length === 1);
  plain.closeContextMenu();
  check('menu closed', controls.runningMenus().length === 0);

  // The taskbar re-created: the icon comes back.
  controls.restartTaskbar();
  check('icon restored', controls.listIcons().length === 1 &&
    controls.listIcons()[0].hasImage);

  // A tray nobody references keeps its icon through collections.
  (() => { new Tray(image); })();
  for (let i = 0; i < 3; ++i) globalThis.gc();
  await afterPostedTasks();
  check('unreferenced tray kept', controls.listIcons().length === 2);

  for (const failure of failures) console.error(`failed: ${failure}`);
  if (failures.length) process.exit(1);
  app.quit();
});
