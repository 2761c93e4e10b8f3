// An isolated world: tells the main script what IndexedDB it has.
const { ipc } = require('vireo');
ipc.send('preload-seen',
  `${typeof indexedDB} ${indexedDB instanceof IDBFactory}`);
