// A context-isolated preload: its own location and history over the
// page's frame, and a javascript: URL it sets, which runs in the page's
// main world and not here.
const { ipc } = require('vireo');

document.addEventListener('go-preload', () => {
  ipc.send('preload-navigation', {
    path: location.pathname,
    length: history.length === Number(document.body.dataset.length),
    own: location instanceof Location && !('pagePatched' in location),
  });
  window.events = 'preload';
  location.href = 'javascript:window.fromPreload = typeof window.events';
});
