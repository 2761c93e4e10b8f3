// Prints whether the runtime counts as a packaged build.
const { app } = require('vireo');
console.log(app.isPackaged);
app.quit();
