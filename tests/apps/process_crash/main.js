// Crashes once ready; nothing runs after it.
const { app } = require('vireo');

app.whenReady().then(() => {
  process.crash();
  console.log('ran after the crash');
});
