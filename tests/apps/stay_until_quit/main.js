// Keeps running until something outside the script asks the application to
// quit.
const { app } = require('vireo');

app.on('before-quit', () => console.log('asked to quit'));
setInterval(() => {}, 1000);
