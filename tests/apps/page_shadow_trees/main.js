// Shadow trees as the page's computed style, boxes, paint and mouse input
// see them: each row prints its element's computed background (its
// colour for the inherited row), its box's left and width, and the
// painted colours at x=45 and x=55 of its row (a 50px box shows there as
// "colour/white"); then the slots' details, the rows again after changes
// in a tree, a slot's assignment and an adopted sheet, with the pointer
// over the part-hover row, and what clicks
// on a tree's button and on a slotted child told the listeners inside and
// outside; last, the tones of trees of two documents whose sheets share
// one text but import their own folder's sheet, before and after one
// tree's imported sheet is edited.
const path = require('path');
const { app, WebPageWindow } = require('vireo');

const kNames = { '0,128,0': 'green', '255,0,0': 'red', '0,0,255': 'blue',
  '255,255,255': 'white' };

async function printRows(contents, label) {
  const rows = await contents.mainFrame.runScriptInWindow('rows()');
  const image = await contents.capturePage();
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const colour = (x, y) => {
    const i = (y * width + x) * 4;
    const rgb = [bytes[i + 2], bytes[i + 1], bytes[i]].join(',');
    return kNames[rgb] || rgb;
  };
  for (const [id, value, box, top] of rows) {
    const y = Math.round(top) + 10;
    // The inherited row shows text, whose pixels are the font's.
    const painted = id === 'inherits' ? ''
      : ` painted ${colour(45, y)}/${colour(55, y)}`;
    console.log(`${label}${id}: ${value} ${box}${painted}`);
  }
}

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 400, height: 600,
    useContentSize: true });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  await printRows(contents, '');
  console.log(await run('details()'));
  await run('change()');
  const hover = await run(
    "document.getElementById('part-hover').getBoundingClientRect().top");
  contents.sendInputEvent({ type: 'mouseMove', x: 20, y: hover + 10 });
  for (let i = 0; i < 200 && !await run(
    "!!document.getElementById('part-hover').matches(':hover')"); i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  await printRows(contents, 'changed ');
  const top = await run(
    "document.getElementById('clicks').getBoundingClientRect().top");
  // On the tree's button, then on the light child its slot shows.
  for (const y of [top + 5, top + 25]) {
    for (const type of ['mouseDown', 'mouseUp']) {
      contents.sendInputEvent({ type, x: 20, y, button: 'left', clickCount: 1 });
    }
  }
  let log = [];
  for (let i = 0; i < 200 && log.length < 4; i++) {
    log = await run('log');
    if (log.length < 4) await new Promise((resolve) => setTimeout(resolve, 10));
  }
  console.log(`click: ${log.join(', ')}`);
  // Trees of two documents whose sheets have one text, each importing a
  // sheet of its own folder; then one tree's imported sheet edited.
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' +
      path.join(__dirname, 'pages', 'sheets', 'index.html'), {});
  });
  for (let i = 0; i < 500 && !await run(
    '[0, 1].every((i) => frames[i] && frames[i].loaded && frames[i].loaded())');
    i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const tones = "[1, 0].map((i) => frames[i].tones()).join(' / ')";
  console.log(`sheets: ${await run(tones)}`);
  await run('frames[0].edit()');
  console.log(`edited: ${await run(tones)}`);
  app.quit();
}).catch((error) => {
  console.error(error);
  process.exitCode = 1;
  app.quit();
});
