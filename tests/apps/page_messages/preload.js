// The preload of the sandboxed page: it has the runtime's ipc, not Node.js.
const { ipc } = require('vireo');
ipc.send('preloaded', typeof process, typeof globalThis.Buffer);
