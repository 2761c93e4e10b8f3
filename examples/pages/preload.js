// Runs before the page, in a world of its own: it has the runtime's `ipc`
// and publishes a small API into the page's world with the bridge.
const { ipc, bridge } = require('vireo');

let portListener = null;
ipc.on('port', (event) => {
  // One end of a port pair: what arrives is answered by the page.
  const [port] = event.ports;
  port.onmessage = (message) => {
    port.postMessage(portListener ? portListener(message.data) : null);
  };
});

bridge.publishToWorldId(0, 'pages', {
  // One-way, to the main script.
  send: (channel, value) => ipc.send(channel, value),
  // Blocking: waits for the main script's answer.
  addSync: (a, b) => ipc.sendSync('add', a, b),
  // A request whose answer comes back as a promise.
  ask: (question) => ipc.invoke('ask', question),
  // Messages of the main script to this page.
  onMain: (listener) => ipc.on('from-main', (event, text) => listener(text)),
  onPort: (listener) => { portListener = listener; },
});
