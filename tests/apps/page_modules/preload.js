// Node.js's scripts import through Node.js's own loader, relative to the
// preload's file, with Node.js's import.meta.
const { ipc } = require('vireo');
import('./preload_module.mjs').then(
  (m) => ipc.send('preload-import',
    m.url.endsWith('/page_modules/preload_module.mjs')),
  (e) => ipc.send('preload-import', `${e.name}: ${e.message}`));
