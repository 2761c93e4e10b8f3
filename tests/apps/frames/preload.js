// The preload of the frames' pages: it reports what the main script sends
// to its frame, and answers on a port the main script hands it.
const { ipc } = require('vireo');

for (const channel of ['early', 'plain', 'no-ports']) {
  ipc.on(channel, (event, ...args) => {
    ipc.send('heard', channel, args, event.ports.length);
  });
}
ipc.on('port', (event, message) => {
  const [port] = event.ports;
  port.onmessage = (e) => port.postMessage({ echo: e.data, message });
});
