// Starts isolated-world runs in each mode while the document loads, and
// reports, at the load event, which of them had run.
const { ipc, pageFrame } = require('vireo');

const ran = [];
const start = (mode, name) => pageFrame.executeJavaScriptInIsolatedWorld(
  1005, [{ code: `'${name}'` }], false, ...(mode ? [mode] : []))
  .then((value) => { ran.push(value); return value; });
// Started at once, each mode settles its own promise with its value.
const settled = Promise.all([start(undefined, 'now'),
  start('asynchronous', 'later'),
  start('asynchronousBlockingOnload', 'held')]);
let ranAtLoad = null;
let heldAtLoad = null;
// The held run's script ran before the load event: its world's global
// is there then.
pageFrame.executeJavaScriptInIsolatedWorld(1006, [{
  code: 'globalThis.heldRan = true' }], false, 'asynchronousBlockingOnload');
window.addEventListener('load', () => {
  ranAtLoad = ran.slice();
  pageFrame.executeJavaScriptInIsolatedWorld(1006,
    [{ code: 'globalThis.heldRan === true' }]).then((value) => {
    heldAtLoad = value;
  });
});
settled.then(async (values) => {
  while (heldAtLoad === null) await new Promise((r) => setTimeout(r, 5));
  ipc.send('modes-report', { values, heldAtLoad, sawNow: ranAtLoad !== null &&
    ranAtLoad.includes('now') });
});
