// Paints an 800 x 600 offscreen page whose box moves every 4 ms (pages have
// no animation frames yet) and prints one JSON line: paint events per
// second at each requested rate, as bitmaps and as shared textures (each
// released at once), the bytes of pixels crossing from the renderer per
// bitmap frame of that small change (against a whole frame's), and the
// milliseconds from a DOM change to the first paint event showing it
// (median).
const path = require('path');
const { app, WebPageWindow } = require('vireo');
// The windows are measured one after the other.
app.on('window-all-closed', () => {});

const kSeconds = 2;
const kChanges = 15;
const page = 'file://' + path.join(__dirname, 'pages', 'moving.html');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function blueAtOrigin(image) {
  const bytes = image.toBitmap();
  return bytes.length > 3 && bytes[0] === 255 && bytes[2] === 0;
}

// The pixels' bytes renderers sent so far; null where the build has no
// test controls.
function bytesReceived() {
  try {
    return process._linkedBinding('contents_test').surfaceBytesReceived();
  } catch {
    return null;
  }
}

async function open(offscreen) {
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true, webPreferences: { offscreen } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(page, {});
  });
  return window;
}

// Paint events per second at each rate.
async function measureRates(contents, count) {
  const rates = {};
  for (const rate of [60, 240]) {
    contents.setFrameRate(rate);
    await sleep(300);
    count.paints = 0;
    const bytes = bytesReceived();
    await sleep(kSeconds * 1000);
    rates[rate] = { achieved: count.paints / kSeconds,
      ratio: count.paints / kSeconds / rate };
    if (bytes !== null && count.paints) {
      rates[rate].bytesPerFrame =
        Math.round((bytesReceived() - bytes) / count.paints);
    }
  }
  return rates;
}

app.whenReady().then(async () => {
  const shared = await open({ useSharedTexture: true });
  const textures = { paints: 0 };
  shared.webContents.on('paint', (event) => {
    if (!event.texture) return;
    ++textures.paints;
    event.texture.release();
  });
  const sharedRates = await measureRates(shared.webContents, textures);
  shared.destroy();

  const window = await open(true);
  const contents = window.webContents;
  const result = { rates: {}, sharedTextureRates: sharedRates,
    wholeFrameBytes: 800 * 600 * 4 };
  const count = { paints: 0 };
  let waiting = null;
  contents.on('paint', (event, dirty, image) => {
    ++count.paints;
    if (waiting && waiting.test(image)) {
      const done = waiting;
      waiting = null;
      done.resolve();
    }
  });
  result.rates = await measureRates(contents, count);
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
