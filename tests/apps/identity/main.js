// Prints where the application's identity came from, as one JSON line:
// name, version and path before the script changes anything, user data,
// its own arguments, and the name once the script has set its own.
const { app } = require('vireo');

const report = {
  name: app.getName(),
  version: app.getVersion(),
  appPath: app.getAppPath(),
  userData: app.getPath('userData'),
  args: process.argv.slice(2),
};
app.setName('Renamed');
report.renamed = app.getName();
console.log(JSON.stringify(report));
app.quit();
