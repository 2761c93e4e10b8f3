// Runs in the utility child: answers each list of numbers with its sum and
// ends when told it is done.
const { mainPort } = require('vireo');

mainPort.on('message', ({ data }) => {
  if (data.done) {
    process.exit(0);
  }
  mainPort.postMessage({ sum: data.numbers.reduce((a, b) => a + b, 0) });
});
mainPort.start();
