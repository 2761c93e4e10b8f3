// Ends the process with its own code once ready; nothing runs after it.
const { app } = require('vireo');

app.whenReady().then(() => {
  process.exit(3);
  console.log('ran after process.exit');
});
