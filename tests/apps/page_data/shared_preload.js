// A preload sharing the page's world, in a page that did not ask for
// Node.js: it sees Node's own URL and TextEncoder while it runs.
const { ipc } = require('vireo');
ipc.send('preload-report', {
  URL: URL === require('url').URL,
  TextEncoder: TextEncoder === require('util').TextEncoder,
});
