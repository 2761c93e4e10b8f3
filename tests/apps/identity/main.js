// Prints where the application's identity came from, as one JSON line:
// name, version and path before the script changes anything, user data
// and the folders under it, its own arguments, and the name once the
// script has set its own.
const { app } = require('vireo');

const report = {
  name: app.getName(),
  version: app.getVersion(),
  appPath: app.getAppPath(),
  userData: app.getPath('userData'),
  args: process.argv.slice(2),
};
// Session data, logs and crash dumps follow the user data.
report.dataFollows = ['sessionData', 'logs', 'crashDumps'].every(
  (name) => app.getPath(name).startsWith(report.userData));
app.setName('Renamed');
report.renamed = app.getName();
console.log(JSON.stringify(report));
app.quit();
