// Writes of every kind a layout depends on, each followed by a read that
// must see it, while the reads between changes reuse the last layout: the
// page's own writes, the pointer's hover, a resize, frames of a transition
// and an image's arrival.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  const frame = window.webContents.mainFrame;
  const run = (code) => frame.runScriptInWindow(code);
  // The input and the new size reach the page a little later: asked again
  // until the page reads the change, for a few seconds at most.
  const seen = async (check) => {
    for (let i = 0; i < 100; i++) {
      if (await run(check)) return 'seen';
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return 'missed';
  };
  console.log(await run('run()'));
  console.log(await run('later()'));
  console.log(await run('scrolls()'));
  // The pointer over an element restyles it (:hover).
  await run("window.scrollTo(0, 0); window.hoverBefore = height('hovered')");
  const box = await run("JSON.stringify($('hovered').getBoundingClientRect())");
  const { left, top } = JSON.parse(box);
  window.webContents.sendInputEvent({ type: 'mouseMove', x: left + 5, y: top + 5 });
  console.log(`hover: ${await seen("height('hovered') !== hoverBefore")}`);
  // A narrower window matches the media query.
  await run("window.narrowBefore = height('narrow')");
  window.setContentSize(480, 600);
  console.log(`resize: ${await seen("height('narrow') !== narrowBefore")}`);
  app.quit();
});
