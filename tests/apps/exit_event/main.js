// Node's exit event fires once, last, with the code the process ends with.
// The last argument picks how the application ends.
const { app } = require('vireo');

const seen = [];
app.on('before-quit', () => seen.push('before-quit'));
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', (event, exitCode) => seen.push(`quit:${exitCode}`));
process.on('exit', (code) => {
  seen.push(`exit:${code}`);
  console.log(seen.join(' '));
  if (road === 'exit-listener-code') {
    process.exitCode = 9;
  }
});

const road = process.argv[process.argv.length - 1];
app.whenReady().then(() => {
  switch (road) {
    case 'quit':
      // Printed once, though Node and the runtime both prepare the process.
      process.emitWarning('printed once');
      app.quit();
      break;
    case 'quit-exit-code':
      process.exitCode = 5;
      app.quit();
      break;
    case 'exit-listener-code':
      app.quit();
      break;
    case 'process-exit':
      process.exit(4);
      break;
    case 'uncaught':
      setImmediate(() => {
        throw new Error('not caught');
      });
      break;
  }
});
