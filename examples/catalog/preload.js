// Runs before the page, in a world of its own (the page runs sandboxed
// and isolated by default): it publishes a small API into the page's world
// and keeps `ipc` to itself.
const { ipc, bridge } = require('vireo');

bridge.publishToWorldId(0, 'catalog', {
  list: () => ipc.invoke('items:list'),
  add: (name) => ipc.invoke('items:add', name),
  report: (lines) => ipc.send('report', lines),
});
