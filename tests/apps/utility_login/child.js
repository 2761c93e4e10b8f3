// Loads what the main script asks, one request per message, and reports
// each outcome: { id, status, body } or { id, error }. A message with
// `cancel` cancels that request instead.
const { mainPort, net } = require('vireo');

const loaders = new Map();
mainPort.on('message', ({ data }) => {
  if (data.cancel !== undefined) {
    loaders.get(data.cancel)?.cancel();
    loaders.delete(data.cancel);
    mainPort.postMessage({ id: data.cancel, cancelled: true });
    return;
  }
  const { id, url } = data;
  const loader = net.createUrlLoader({ url });
  loaders.set(id, loader);
  let status = 0;
  const chunks = [];
  loader.on('response-started', (event, finalUrl, head) => {
    status = head.statusCode;
  });
  loader.on('data', (event, chunk, resume) => {
    chunks.push(Buffer.from(chunk));
    resume();
  });
  loader.on('complete', () => {
    loaders.delete(id);
    mainPort.postMessage({ id, status, body: Buffer.concat(chunks).toString() });
  });
  loader.on('error', (event, error) => {
    loaders.delete(id);
    mainPort.postMessage({ id, error });
  });
});
mainPort.start();
mainPort.postMessage('ready');
