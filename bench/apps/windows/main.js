// Opens windows for the windows benchmark and says when they have loaded.
// VIREO_BENCH_PAGES: the pages' file URLs, one a window, separated by
// spaces. VIREO_BENCH_REPEAT (instead): opens one window, then times that
// many further windows one after the other, each closed once loaded, with
// the spare given time to warm between them.
// Prints "loaded <ms>" (first window made to all loaded) or "new-window
// <ms ...>", then stays VIREO_BENCH_HOLD_MS (1500 by default) for the
// benchmark to read its processes, and quits.
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function open(url) {
  const window = new WebPageWindow({
    show: false,
    webPreferences: { sandbox: true, contextIsolation: true },
  });
  return new Promise((resolve) => {
    window.webContents.once('did-finish-load', () => resolve(window));
    window.webContents.loadPage(url, {});
  });
}

async function allAtOnce(urls) {
  const start = performance.now();
  await Promise.all(urls.map(open));
  process.stdout.write(`loaded ${(performance.now() - start).toFixed(1)}\n`);
}

async function oneAfterAnother(url, count) {
  await open(url);
  const times = [];
  for (let i = 0; i < count; i++) {
    await sleep(400);
    const start = performance.now();
    const window = await open(url);
    times.push((performance.now() - start).toFixed(1));
    window.destroy();
  }
  process.stdout.write(`new-window ${times.join(' ')}\n`);
}

app.whenReady().then(async () => {
  const repeat = Number(process.env.VIREO_BENCH_REPEAT || 0);
  const urls = (process.env.VIREO_BENCH_PAGES || '').split(' ').filter(Boolean);
  if (repeat) {
    await oneAfterAnother(urls[0], repeat);
  } else {
    await allAtOnce(urls);
  }
  await sleep(Number(process.env.VIREO_BENCH_HOLD_MS || 1500));
  app.quit();
});
