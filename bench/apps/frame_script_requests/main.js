// Times, in one run: 10,000 scripts run in a page's main world through its
// frame object's script request, each awaited before the next; then the
// same scripts through Node's vm.runInContext in a script-runtime process.
// Prints "<name> <milliseconds>" for each, and each side's sum of results.
const childProcess = require('child_process');
const path = require('path');
const { app, WebPageWindow } = require('vireo');

const nodeEnv = { ...process.env, VIREO_NODE_MODE: '1' };

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, webPreferences: {
    nodeIntegration: true, contextIsolation: false, sandbox: false } });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('data:text/html,<p>scripts', {});
  });
  const [ms, sum] = await contents.mainFrame.runScriptInWindow(`(async () => {
    const frame = require('vireo').pageFrame;
    const t0 = performance.now();
    let sum = 0;
    for (let i = 0; i < 10000; i++) {
      sum += await frame.executeJavaScript(i + ' + 1');
    }
    return [performance.now() - t0, sum];
  })()`);
  process.stdout.write(`page-scripts ${ms.toFixed(3)}\npage-sum ${sum}\n`);
  window.destroy();
  process.stdout.write(childProcess.execFileSync(process.execPath,
    [path.join(__dirname, 'baseline.js')], { env: nodeEnv }));
  app.quit();
});
