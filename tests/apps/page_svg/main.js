// SVG drawings as chart and diagram code measures them, in a real
// renderer: element classes, geometry of shapes, paths, text and groups,
// the matrices to the viewport and the screen, animated attributes, client
// boxes and hit tests, in the page's world and a preload's. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const worldReports = [];
ipc.on('svg-world', (event, report) => worldReports.push(report));

async function resultsOf(contents) {
  for (let i = 0; i < 500; i++) {
    const results = await contents.mainFrame.runScriptInWindow(
      'window.done ? window.results : null');
    if (results) return results;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return null;
}

app.whenReady().then(async () => {
  const window = new WebPageWindow({
    show: false, width: 800, height: 600,
    webPreferences: { contextIsolation: true, sandbox: true,
      preload: path.join(__dirname, 'preload.js') },
  });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'svg.html'), {});
  });
  const r = (await resultsOf(window.webContents)) || {};
  for (let i = 0; i < 500 && worldReports.length === 0; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  // A press on a shape targets the shape, past it the drawing.
  for (const [x, y] of [[130, 100], [205, 45]]) {
    window.webContents.sendInputEvent(
      { type: 'mouseDown', x, y, button: 'left', clickCount: 1 });
    window.webContents.sendInputEvent(
      { type: 'mouseUp', x, y, button: 'left', clickCount: 1 });
  }
  let pressed = [];
  for (let i = 0; i < 500 && pressed.length < 2; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
    pressed = await window.webContents.mainFrame.runScriptInWindow(
      'window.pressed');
  }
  window.destroy();
  expect('pressed', pressed, ['inner', 'chart']);

  expect('classes', r.classes, [true, true, true, true, true, true, true,
    true, true, true, true, true, true, true, false, true, true]);
  // Each shape's box, length and a point along it against known answers.
  (r.shapes || []).forEach((shape, i) =>
    expect(`shape ${shape[0]}`, shape, r.expectedShapes[i]));
  expect('shape count', (r.shapes || []).length, 10);
  expect('text', r.text, [5, true, true, true, true, true, 'IndexSizeError']);
  // The view box scales by 2; the group moves by (50, 25) and scales by
  // 2; the drawing's box is at (10, 30) in the client area.
  expect('matrices to the viewport and the screen', r.ctm, [
    [4, 0, 0, 4, 100, 50], [4, 0, 0, 4, 110, 80], [2, 0, 0, 2, 10, 30],
    [110, 80, 40, 40], [10, 30, 200, 100]]);
  expect('client point to user units and back', r.points, [5, 5, 130, 100]);
  expect('hits', r.hits, ['inner', 'chart', 'gap']);
  expect('animated values', r.animated, [[0, 0, 100, 50], 200, 10, 10, 50,
    20, 37.8, 96, true, 10, '#tile', 'a b', 3, 10, true, 0.5]);
  expect('written values', r.written, ['15', 'c', true, 15]);
  expect('transform list', r.transforms,
    [2, true, 3, [2, 0, 0, 2, 0, 0], 'IndexSizeError']);
  expect('consolidated', r.consolidated, [0, 2, -3, 0, 10, 20]);
  expect('empty group', r.emptyList, [null, [0, 0, 0, 0]]);
  expect('appended transform follows its changes', r.appended, 'scale(2 2)');
  expect('matrices', r.matrices, [true, true, [10, 21], [2, 0, 0, 2, 2, 2],
    'matrix(1, 0, 0, 1, 0, 0)', true, true, 2]);
  // The preload measures after the page's script moved the box to 15.
  expect('preload world', worldReports[0],
    [true, true, true, true, [4, 110, 80], [15, 30], 10, 100]);

  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
