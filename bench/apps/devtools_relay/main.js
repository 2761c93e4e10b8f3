// One 64 MiB protocol message through the developer-tools host into our
// front end: the front end's console evaluates a page's 64 MiB string,
// whose answer the page's agent host relays to the front end's contents.
// Timed in the front end from the request to the parsed answer; the best
// of five. Prints "<name> <milliseconds>" lines.
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const kBytes = 64 * 1024 * 1024;
const kRuns = 5;

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage('data:text/html,<title>relay</title>', {});
  });
  const contents = window.webContents;
  const opened = new Promise((resolve) =>
    contents.once('devtools-opened', resolve));
  contents.openDevTools();
  await opened;
  // The answer's JSON around the string makes the message a little more
  // than 64 MiB.
  await contents.mainFrame.runScriptInWindow(
    `window.big = 'x'.repeat(${kBytes}); 1`);
  const front = contents.devToolsWebContents.mainFrame;
  let best = Infinity;
  for (let i = 0; i < kRuns; i++) {
    const ms = await front.runScriptInWindow(`(async () => {
      const t0 = performance.now();
      const answer = await DevToolsConsole.evaluate('window.big');
      const value = answer.result.result.value;
      if (typeof value !== 'string' || value.length !== ${kBytes}) {
        throw new Error('the answer did not arrive whole');
      }
      return performance.now() - t0;
    })()`);
    best = Math.min(best, ms);
  }
  console.log(`relay-64mib ${best.toFixed(3)}`);
  app.quit();
});
