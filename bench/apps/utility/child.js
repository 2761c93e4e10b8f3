// Says it is up, then echoes every message; the same script serves a
// utility child and a forked Node child.
if (process.send) {
  process.on('message', (message) => process.send(message));
  process.send('up');
} else {
  const { mainPort } = require('vireo');
  mainPort.on('message', ({ data }) => mainPort.postMessage(data));
  mainPort.start();
  mainPort.postMessage('up');
}
