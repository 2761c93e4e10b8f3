// The mouse as a page hears it, through input the browser sends: pointer
// and mouse events in order, hover over/out and enter/leave, capture,
// click counts and wheels over scroll containers.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

const tick = (ms = 30) => new Promise((resolve) => setTimeout(resolve, ms));

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 400, height: 300 });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  const send = async (...inputs) => {
    for (const input of inputs) contents.sendInputEvent(input);
    await tick();
  };
  const report = async (name) => console.log(`${name}: ${await run('take()')}`);
  // #a at (10..110, 10..60) holds #inner at (20..60, 20..40); #b below.
  await send({ type: 'mouseMove', x: 30, y: 30 });
  await report('enter inner');
  await send({ type: 'mouseMove', x: 80, y: 30 });
  await report('inner to a');
  await send({ type: 'mouseMove', x: 30, y: 100 });
  await report('a to b');
  await send({ type: 'mouseDown', x: 30, y: 100, button: 'left', clickCount: 1 },
    { type: 'mouseUp', x: 30, y: 100, button: 'left', clickCount: 1 });
  await report('click');
  await send({ type: 'mouseDown', x: 30, y: 100, button: 'left', clickCount: 2 },
    { type: 'mouseUp', x: 30, y: 100, button: 'left', clickCount: 2 });
  await report('second click');
  await send({ type: 'mouseDown', x: 30, y: 100, button: 'middle' },
    { type: 'mouseUp', x: 30, y: 100, button: 'middle' });
  await report('middle');
  // #b takes the capture on its pointerdown: moves and the release away
  // from it still reach it.
  await run('captureOnDown()');
  await send({ type: 'mouseDown', x: 30, y: 100, button: 'left' },
    { type: 'mouseMove', x: 30, y: 30 },
    { type: 'mouseUp', x: 30, y: 30, button: 'left' },
    { type: 'mouseMove', x: 31, y: 30 });
  await report('capture');
  await run('cancelDown()');
  await send({ type: 'mouseDown', x: 30, y: 100, button: 'left' },
    { type: 'mouseUp', x: 30, y: 100, button: 'left' });
  await report('cancelled pointerdown');
  await send({ type: 'mouseWheel', x: 30, y: 170, deltaX: 0, deltaY: -40 });
  await report('wheel over a scroller');
  await send({ type: 'mouseWheel', x: 300, y: 250, deltaX: 0, deltaY: -40 });
  await report('wheel elsewhere');
  console.log(`api: ${await run('api()')}`);
  app.quit();
});
