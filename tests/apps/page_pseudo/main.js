// State pseudo-classes as a page's selectors and computed style see them:
// focus (and whether it shows), hover and press from input the browser
// sends, controls' live states, the URL's target and defined elements.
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
  console.log(`before: ${await run('states()')}`);
  await send({ type: 'mouseMove', x: 30, y: 30 });
  console.log(`hovered: ${await run('states()')}`);
  await send({ type: 'mouseDown', x: 30, y: 30, button: 'left', clickCount: 1 });
  console.log(`pressed: ${await run('states()')}`);
  await send({ type: 'mouseUp', x: 30, y: 30, button: 'left', clickCount: 1 },
    { type: 'mouseMove', x: 300, y: 250 });
  console.log(`clicked, left: ${await run('states()')}`);
  await send({ type: 'keyDown', keyCode: 'Tab' }, { type: 'keyUp', keyCode: 'Tab' });
  console.log(`tabbed: ${await run('states()')}`);
  console.log(`controls: ${await run('controls()')}`);
  app.quit();
});
