// Runs in each service worker's preload realm: answers the main script's
// pings through the realm's own road.
const { ipc } = require('vireo');
ipc.on('ping', (event, ...args) => ipc.send('pong', process.type, ...args));
