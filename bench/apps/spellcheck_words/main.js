// Times, in one run: every word of a 10,000-word text checked from a page
// through its frame object's word query against the session's American
// English dictionary (judged in the renderer, which the browser handed
// the dictionary's files); then the same words through nspell with the
// dictionary-en dictionary in a script-runtime process. Prints
// "<name> <milliseconds>" for each, and each checker's misspelled count.
const childProcess = require('child_process');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
const { text } = require('./text.js');

const modules = path.join(__dirname, '..', '..', 'baseline_packages',
  'node_modules');
const nodeEnv = { ...process.env, VIREO_NODE_MODE: '1' };

app.whenReady().then(async () => {
  const ses = session.fromPartition('bench-spelling');
  ses.setSpellCheckerLanguages(['en-US']);
  const window = new WebPageWindow({ show: false, webPreferences: {
    partition: 'bench-spelling', nodeIntegration: true,
    contextIsolation: false, sandbox: false } });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('data:text/html,<p>words', {});
  });
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  // The dictionary loads in the background: wait until it judges.
  let ready = false;
  for (let i = 0; i < 500 && !ready; i++) {
    ready = await run(`require('vireo').pageFrame.isWordMisspelled('teh')`);
    if (!ready) await new Promise((resolve) => setTimeout(resolve, 20));
  }
  if (!ready) throw new Error('the dictionary did not load');
  // The renderer then reads its own copy of the dictionary the browser
  // handed it, in the background: the timed checks are its own.
  await new Promise((resolve) => setTimeout(resolve, 500));
  const [ms, misspelled] = await run(`(() => {
    const frame = require('vireo').pageFrame;
    const words = ${JSON.stringify(text())}.split(/\\s+/);
    const t0 = performance.now();
    let misspelled = 0;
    for (const word of words) {
      if (frame.isWordMisspelled(word)) misspelled++;
    }
    return [performance.now() - t0, misspelled];
  })()`);
  process.stdout.write(`page-words ${ms.toFixed(3)}\n` +
    `page-misspelled ${misspelled}\n`);
  window.destroy();
  process.stdout.write(childProcess.execFileSync(process.execPath,
    [path.join(__dirname, 'baseline.mjs'), modules], { env: nodeEnv }));
  app.quit();
});
