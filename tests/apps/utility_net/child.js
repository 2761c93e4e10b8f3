// Resolves the names the main script sends and reports what the child's
// net module sees of the machine's connection.
const { mainPort, net } = require('vireo');
const controls = process._linkedBinding('utility_test');

const settle = (promise) => promise.then(
  (result) => ({ result }), (error) => ({ error: error.message }));

mainPort.on('message', async ({ data }) => {
  const answers = [];
  for (const [host, options] of data.lookups) {
    answers.push(await settle(net.resolveHost(host, options)));
  }
  mainPort.postMessage({ answers, online: net.isOnline(),
    connectionType: controls.getConnectionType() });
});
mainPort.start();
