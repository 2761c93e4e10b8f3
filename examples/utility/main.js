// Starts a worker script in a utility child, asks it for a sum over its
// port and quits with the answer printed.
const path = require('path');
const { app, utilityProcess } = require('vireo');

app.whenReady().then(() => {
  const worker = utilityProcess.fork(path.join(__dirname, 'worker.js'), [],
                                     { serviceName: 'Sum worker' });
  worker.on('spawn', () => worker.postMessage({ numbers: [1, 2, 3, 4] }));
  worker.on('message', ({ data }) => {
    console.log(`the worker says the sum is ${data.sum}`);
    worker.postMessage({ done: true });
  });
  worker.on('exit', (code) => {
    console.log(`the worker ended with ${code}`);
    app.quit();
  });
});
