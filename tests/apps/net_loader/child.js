// A utility child of the URL loader checks: loads the URL it is given and
// posts what came back.
const { mainPort, net } = require('vireo');

const loader = net.createUrlLoader({ url: process.argv[1] });
const body = [];
let status = 0;
let asked = false;
loader.on('login', (event, info, answer) => {
  asked = true;
  event.preventDefault();
  answer('user', 'secret');
});
loader.on('response-started', (event, url, head) => { status = head.statusCode; });
loader.on('data', (event, chunk, resume) => {
  body.push(Buffer.from(chunk));
  resume();
});
const report = (error) => mainPort.postMessage({
  status, error, asked, body: Buffer.concat(body).toString(),
  names: Object.keys(net),
});
loader.on('complete', () => report());
loader.on('error', (event, error) => report(error));
