// A context-isolated preload: what the page's main world gives back to it
// through its frame object arrives as copies of this world, and the page
// never gets the preload's objects.
const { ipc, pageFrame } = require('vireo');

(async () => {
  const report = {};
  const own = { mark: 1 };
  globalThis.ownObject = own;
  report.number = await pageFrame.executeJavaScript('Promise.resolve(5)');
  const object = await pageFrame.executeJavaScript(
    '(window.pageObject = { a: [1, 2], b: "x" })');
  report.copy = [object.a, object.b,
    Object.getPrototypeOf(object) === Object.prototype];
  // The page cannot reach the preload's globals through a script request.
  report.reach = await pageFrame.executeJavaScript('typeof ownObject');
  report.top = pageFrame.top() !== pageFrame &&
    pageFrame.top().constructor === pageFrame.constructor;
  ipc.send('preload-report', report);
})().catch((e) => ipc.send('preload-report', { error: String(e.stack) }));
