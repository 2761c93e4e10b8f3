// Quits from the ready promise; prints what the application object says.
const { app } = require('vireo');

if (app.isReady()) {
  throw new Error('ready before the main script ran');
}
app.whenReady().then(() => {
  console.log(`ready ${app.isReady()} ${app.getName()} ${app.getVersion()}`);
  app.quit();
});
