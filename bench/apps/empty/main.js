// An application that does nothing but become ready and quit.
const { app } = require('vireo');

app.whenReady().then(() => {
  process.stdout.write('ready\n');
  app.quit();
});
