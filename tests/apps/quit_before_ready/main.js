// Asks to quit before the application is ready: the main loop ends as soon
// as it starts.
const { app } = require('vireo');

app.quit();
console.log('quit asked');
