// Paints an 800 x 600 offscreen page whose box moves every 4 ms (pages have
// no animation frames yet) and prints one JSON line: paint events per
// second at each requested rate, and the milliseconds from a DOM change to
// the first paint event showing it (median).
const path = require('path');
const { app, WebPageWindow } = require('vireo');

const kSeconds = 2;
const kChanges = 15;
const page = 'file://' + path.join(__dirname, 'pages', 'moving.html');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function blueAtOrigin(image) {
  const bytes = image.toBitmap();
  return bytes.length > 3 && bytes[0] === 255 && bytes[2] === 0;
}

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true, webPreferences: { offscreen: true } });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(page, {});
  });
  const result = { rates: {} };
  let paints = 0;
  let waiting = null;
  contents.on('paint', (event, dirty, image) => {
    ++paints;
    if (waiting && waiting.test(image)) {
      const done = waiting;
      waiting = null;
      done.resolve();
    }
  });
  for (const rate of [60, 240]) {
    contents.setFrameRate(rate);
    await sleep(300);
    paints = 0;
    await sleep(kSeconds * 1000);
    result.rates[rate] = { achieved: paints / kSeconds,
      ratio: paints / kSeconds / rate };
  }
  contents.setFrameRate(60);
  const latencies = [];
  for (let i = 0; i < kChanges; ++i) {
    const blue = i % 2 === 0;
    const shown = new Promise((resolve) => {
      waiting = { resolve,
        test: (image) => blueAtOrigin(image) === blue };
    });
    const start = process.hrtime.bigint();
    await contents.mainFrame.runScriptInWindow(
      `document.getElementById('mark').style.background = '${
        blue ? 'blue' : 'white'}'`);
    await shown;
    latencies.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  latencies.sort((a, b) => a - b);
  result.changeToPaintMs = latencies[latencies.length >> 1];
  console.log(JSON.stringify(result));
  app.exit(0);
});
