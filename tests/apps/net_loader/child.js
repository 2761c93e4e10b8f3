// A utility child of the URL loader checks: loads the URL it is given and
// posts what came back.
const { mainPort, net } = require('vireo');

const loader = net.createUrlLoader({ url: process.argv[1] });
const body = [];
let status = 0;
loader.on('response-started', (event, url, head) => { status = head.statusCode; });
loader.on('data', (event, chunk, resume) => {
  body.push(Buffer.from(chunk));
  resume();
});
const report = (error) => mainPort.postMessage({
  status, error, body: Buffer.concat(body).toString(), names: Object.keys(net),
});
loader.on('complete', () => report());
loader.on('error', (event, error) => report(error));
