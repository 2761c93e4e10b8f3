// The first application: it waits until the runtime is ready, then quits.
const { app } = require('vireo');

app.whenReady().then(() => {
  console.log(`Hello from ${app.getName()} ${app.getVersion()}`);
  app.quit();
});
