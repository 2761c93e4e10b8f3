// The utility child of the checks: sends back what it gets, with an error
// of its own.
const { mainPort } = require('vireo');

mainPort.on('message', ({ data }) => {
  mainPort.postMessage({ echo: data, own: new RangeError('from the child') });
});
mainPort.start();
