// Files dragged out of a window by the main script, through the windows'
// drag client (which records each drag and ends it as its control says).
// Prints each failed check and exits 1 when any failed.
const { app, nativeImage, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const controls = process._linkedBinding('app_testing');
const dialogs = process._linkedBinding('dialog_test');
const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const thrown = (run) => {
  try {
    run();
    return null;
  } catch (error) {
    return [error.constructor.name, error.message];
  }
};

app.whenReady().then(() => {
  const window = new WebPageWindow({ show: false, width: 200, height: 100 });
  const contents = window.webContents;
  const icon = nativeImage.createFromBitmap(Buffer.alloc(4 * 4 * 4, 255),
    { width: 4, height: 4 });
  const files = ['/data/one.txt', '/data/two.png', '/data/three.md'];

  // Three files, dropped: in order, the first as the title, copy and move
  // offered; the call returns once the drop ended the drag.
  controls.armDrag(1);
  expect('returns', contents.startDrag({ files, icon }), undefined);
  const [record] = controls.dragRecords();
  expect('record', record && [record.files, record.title, record.iconWidth,
    record.operations, record.result],
  [files, '/data/one.txt', 4, 3, 1]);
  expect('window', record && record.root, dialogs.windowHandle(window));
  // None armed: cancelled. One file under its own key.
  contents.startDrag({ file: '/data/single.txt', icon });
  const second = controls.dragRecords()[1];
  expect('single', second && [second.files, second.result],
    [['/data/single.txt'], 0]);

  // No icon throws; an icon without files throws; an empty icon drags
  // nothing.
  expect('no icon', thrown(() => contents.startDrag({ files })),
    ['Error', 'Must specify an icon to drag']);
  expect('no files', thrown(() => contents.startDrag({ icon })),
    ['Error', 'Must specify at least one file for the drag.']);
  expect('empty icon', thrown(() => contents.startDrag(
    { files, icon: nativeImage.createEmpty() })), null);
  expect('drags', controls.dragRecords().length, 2);

  window.destroy();
  for (const failure of failures) console.error('failed:', failure);
  app.exit(failures.length ? 1 : 0);
}).catch((error) => {
  console.error('failed:', error && error.stack);
  app.exit(1);
});
